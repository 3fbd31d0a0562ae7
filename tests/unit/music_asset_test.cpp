// Tests the generated background music: DUMB and libopenmpt both play it as the game does, and bad scores are refused.
#include "music_score.h"

#include <dumb.h>
#include <gtest/gtest.h>
#include <music/music.h>
#ifdef HAVE_OPENMPT
#include <libopenmpt/libopenmpt.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Plays the generated module through DUMB with the game's rate, channels, volume and block size,
// and measures its length, loudness and peak. Its header is also read byte by byte, and where
// libopenmpt is available that second player must accept the file and agree on the length. The
// score test needs no module: it writes a small score with one line spoiled to a temporary file
// and checks the parser's error. Module tests load and unload their own copy, and the relative
// path ties them to the folder that holds xm.
const char* const MODULE_PATH = "xm/bgmusic.xm";
constexpr double MIN_SECONDS = 30.0;
constexpr double WINDOW_SECONDS = 3.0;
// About 34 dB below full scale; the peak limit below stays about 0.9 dB under it.
constexpr double MIN_WINDOW_RMS = 0.02;  // of full scale
constexpr double MAX_PEAK = 0.9;
// Equals 0x800000. DUMB's sample type is a wider integer, so music that is too loud comes out
// above 1 instead of being cut off, and the peak check can see it.
constexpr float DUMB_FULL_SCALE = 8388608.0f;  // DUMB's samples span -0x800000..0x7FFFFF

DUH* load_module()
{
    // DUMB needs its file functions registered before it can open a file by name; the flag keeps
    // that to once for all tests.
    static bool registered = false;
    if (!registered) {
        dumb_register_stdfiles();
        registered = true;
    }
    // The quick loader skips the run-through that measures the song, so dumb_length_seconds() does
    // it when needed. The caller unloads the result, which is null on failure.
    return dumb_load_xm_quick(MODULE_PATH);
}

// The module's length up to where it loops, in seconds, as DUMB measures it.
double dumb_length_seconds(DUH* duh)
{
    dumb_it_do_initial_runthrough(duh);
    // DUMB counts 65536 units to the second, so 1966080 units are 30 s.
    return duh_get_length(duh) / 65536.0;
}

// Renders as the game plays the module, but unclipped, scaled so that full scale is 1.
std::vector<float> render_with_dumb(DUH* duh, double seconds)
{
    const long block = MUSIC_BUFFER_SAMPLES;
    // Counts moments in time, not values: each one yields MUSIC_CHANNELS values in the result.
    const long total = static_cast<long>(seconds * MUSIC_RATE);
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, MUSIC_CHANNELS, 0);
    sample_t** buffer = allocate_sample_buffer(MUSIC_CHANNELS, block);
    std::vector<float> out;
    // A missing renderer or buffer skips the loop, and a renderer that stops early leaves it, so
    // the caller recognises failure by a result that is too short.
    for (long done = 0; renderer && buffer && done < total;) {
        long wanted = std::min(block, total - done);
        // DUMB adds its output to what the buffer holds, so without this each block would be mixed
        // with the one before. The channels lie interleaved in buffer[0], hence the product.
        dumb_silence(buffer[0], wanted * MUSIC_CHANNELS);
        // The fourth-root of nothing here is hidden: 65536 / rate is the time one sample lasts in
        // DUMB's units, about 1.486 at 44100 Hz.
        long got = duh_sigrenderer_generate_samples(renderer, MUSIC_VOLUME, 65536.0f / MUSIC_RATE, wanted, buffer);
        if (got <= 0)
            break;
        for (long i = 0; i < got * MUSIC_CHANNELS; ++i)
            out.push_back(buffer[0][i] / DUMB_FULL_SCALE);
        done += got;
    }
    if (buffer)
        destroy_sample_buffer(buffer);
    if (renderer)
        duh_end_sigrenderer(renderer);
    return out;
}

struct Quietest {
    // Higher than any real loudness, so the first window replaces it. It stays if there are too
    // few samples for one window.
    double rms = 1e9;
    double at_seconds = 0.0;
};

// The quietest of the overlapping windows, each WINDOW_SECONDS long, half a window apart.
Quietest quietest_window(const std::vector<float>& samples)
{
    const size_t window = static_cast<size_t>(WINDOW_SECONDS * MUSIC_RATE * MUSIC_CHANNELS);
    Quietest quietest;
    // At 44100 Hz in stereo a window is 264600 values and the step 132300, or 1.5 s. Any silence
    // of 4.5 s or more therefore covers a whole window, wherever it starts. Less than half a
    // window at the very end can go unmeasured.
    for (size_t start = 0; start + window <= samples.size(); start += window / 2) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        double rms = std::sqrt(sum / window);
        if (rms < quietest.rms) {
            quietest.rms = rms;
            quietest.at_seconds = static_cast<double>(start) / (MUSIC_RATE * MUSIC_CHANNELS);
        }
    }
    return quietest;
}

float peak_of(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float value : samples)
        peak = std::max(peak, std::fabs(value));
    return peak;
}

// A file that cannot be opened gives an empty vector and no error, so callers check the size
// first.
std::vector<char> read_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int read_u16(const std::vector<char>& bytes, size_t offset)
{
    // The low byte comes first: 04 01 gives 0x0104. Without the casts, a byte of 0x80 or more
    // could be negative where char is signed and would set all the higher bits. The offset is not
    // checked here.
    return static_cast<unsigned char>(bytes[offset]) | static_cast<unsigned char>(bytes[offset + 1]) << 8;
}

TEST(MusicModule, DumbLoadsItAndItLastsAtLeastThirtySeconds)
{
    DUH* duh = load_module();
    ASSERT_NE(duh, nullptr) << "DUMB could not load " << MODULE_PATH;
    EXPECT_GE(dumb_length_seconds(duh), MIN_SECONDS);
    unload_duh(duh);
}

TEST(MusicModule, PlaysAudiblyAndUnclippedThroughTheLoopAtTheGamesSettings)
{
    DUH* duh = load_module();
    ASSERT_NE(duh, nullptr) << "DUMB could not load " << MODULE_PATH;
    // Ten seconds more than the song lasts, so the rendering has to pass the loop point.
    double seconds = dumb_length_seconds(duh) + 10.0;
    std::vector<float> samples = render_with_dumb(duh, seconds);
    unload_duh(duh);

    // Rounds down to whole moments before multiplying by the channels, as the renderer does: with
    // two channels, 100.6 must give 200 values, not 201.
    ASSERT_EQ(samples.size(), static_cast<size_t>(seconds * MUSIC_RATE) * MUSIC_CHANNELS)
        << "the music stopped instead of looping";
    Quietest quietest = quietest_window(samples);
    EXPECT_GT(quietest.rms, MIN_WINDOW_RMS) << "nearly silent from " << quietest.at_seconds << " s";
    EXPECT_LT(peak_of(samples), MAX_PEAK);
}

TEST(MusicModule, HeaderLoopsBackInsideTheSong)
{
    std::vector<char> bytes = read_bytes(MODULE_PATH);
    // Has to stop the test, because the reads below go up to byte 69 unchecked.
    ASSERT_GE(bytes.size(), 336u) << MODULE_PATH << " is shorter than an XM header";
    EXPECT_EQ(std::string(bytes.data(), 17), "Extended Module: ");
    EXPECT_EQ(read_u16(bytes, 58), 0x0104) << "format version";
    int song_length = read_u16(bytes, 64);
    int restart = read_u16(bytes, 66);
    // Orders count from 0, so in a song of 8 the last valid restart is 7.
    EXPECT_LT(restart, song_length) << "the restart position must be in the order list";
    EXPECT_GE(read_u16(bytes, 68), 4) << "channels";
}

#ifdef HAVE_OPENMPT
// Receives the log vector through the user pointer and copies each message into it, so the vector
// must outlive the module.
void collect_log(const char* message, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(message);
}

TEST(MusicModule, LibopenmptReadsItWithoutComplaintAndAgreesOnItsLength)
{
    std::vector<char> bytes = read_bytes(MODULE_PATH);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << MODULE_PATH;
    std::vector<std::string> log;
    int error = OPENMPT_ERROR_OK;
    const char* error_message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), collect_log, &log,
                                                                nullptr, nullptr, &error, &error_message, nullptr);
    // Copied before the library's string is freed; the pointer is still null when there was no
    // error text.
    std::string message = error_message ? error_message : "";
    openmpt_free_string(error_message);
    ASSERT_NE(module, nullptr) << "libopenmpt refused the module: " << message;
    EXPECT_EQ(error, OPENMPT_ERROR_OK);

    const char* warnings = openmpt_module_get_metadata(module, "warnings");
    EXPECT_STREQ(warnings, "");
    openmpt_free_string(warnings);
    for (const std::string& line : log)
        ADD_FAILURE() << "libopenmpt said: " << line;

    EXPECT_GE(openmpt_module_get_num_channels(module), 4);
    double duration = openmpt_module_get_duration_seconds(module);
    EXPECT_GE(duration, MIN_SECONDS);
    openmpt_module_destroy(module);

    DUH* duh = load_module();
    ASSERT_NE(duh, nullptr);
    EXPECT_NEAR(dumb_length_seconds(duh), duration, 0.5) << "DUMB and libopenmpt disagree on the song's length";
    unload_duh(duh);
}
#endif

// A small valid score; each case below spoils one line of it.
const char* const VALID_SCORE =
    "tempo 140\n"
    "instrument beep pulse duty=50 volume=40\n"
    "instrument tick hat length=40\n"
    "drum H tick 50\n"
    "channel tune beep\n"
    "channel drums drums\n"
    "pattern one\n"
    "tune  | C4 . . . E4 . . . G4:37 . . . - . . . |\n"
    "drums | H . H . H . H . H . H . H . H . |\n"
    "order one\n"
    "restart one\n";

struct ScoreCase {
    const char* what;
    int line;              // the line to replace, 1-based; 0 keeps the score valid
    const char* text;      // what replaces it
    int error_line;        // the line the error should name
    const char* expected;  // part of the error message
};

const ScoreCase score_cases[] = {
    {"the valid score", 0, "", 0, ""},
    {"a bar one step short", 8, "tune | C4 . . . E4 . . . G4 . . . - . . |", 8, "has 15 steps"},
    {"a note that doesn't exist", 8, "tune | C4 . . . H4 . . . G4 . . . - . . . |", 8, "'H4' is not a note"},
    {"a pattern opening with a hold", 8, "tune | . . . . E4 . . . G4 . . . - . . . |", 8, "begins the pattern with '.'"},
    {"a malformed arpeggio", 8, "tune | C4:4 . . . E4 . . . G4 . . . - . . . |", 8, "an arpeggio is two hex digits"},
    {"an undeclared drum", 9, "drums | H . X . H . H . H . H . H . H . |", 9, "'X' is not a drum"},
    {"channels of different lengths", 8, "tune | C4 . . . . . . . . . . . . . . . | - . . . . . . . . . . . . . . . |",
     9, "is 16 steps long but channel 'tune' is 32"},
    {"an order naming a missing pattern", 10, "order one two", 10, "unknown pattern 'two'"},
    {"a restart outside the order", 11, "restart two", 11, "is not in the order"},
    {"a duty out of range", 2, "instrument beep pulse duty=150 volume=40", 2, "duty must be"},
    {"an unknown keyword", 1, "tempi 140", 1, "'tempi' is neither a keyword"},
};

std::string spoil(const ScoreCase& c)
{
    std::string out;
    std::string line;
    std::istringstream lines(VALID_SCORE);
    for (int number = 1; std::getline(lines, line); ++number)
        out += (number == c.line ? std::string(c.text) : line) + "\n";
    return out;
}

TEST(MusicScore, ParserNamesFileAndLineOfEachMistake)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("music_asset_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const ScoreCase& c : score_cases) {
        SCOPED_TRACE(c.what);
        std::string path = (dir / "bgmusic.txt").string();
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the parser opens the file.
        std::ofstream(path) << spoil(c);
        MusicScore score;
        std::string error;
        bool ok = read_score_file(path, score, error);
        if (c.line == 0) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(score.patterns.size(), 1u);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("bgmusic.txt:" + std::to_string(c.error_line) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

}  // namespace
