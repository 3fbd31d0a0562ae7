// Races as replay files: every file under tests/replays played through the real intro, title and race.
#include "headless.h"
#include "screens/replay.h"
#include "screens/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty string rather than an error, so the caller has to
// check for that.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns bare file names, which serve both as test parameters and as the source of the test
// names. The directory is not searched recursively, and directory_iterator throws if it does not
// exist.
std::vector<std::string> replay_files()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TAPSPRINT_REPLAYS))
        if (entry.path().extension() == ".replay")
            files.push_back(entry.path().filename().string());
    // The directory is listed in no particular order; sorting keeps the order of the tests, and
    // the choice of files under a limit, the same from run to run.
    std::sort(files.begin(), files.end());
    // Under valgrind a few are enough: every file plays the same code.
    const int wanted = setting_from_environment("TAPSPRINT_REPLAY_FILES", int(files.size()));
    // The limit is held between 1 and the number of files found: with 12 files, a setting of 0 or
    // -3 keeps one, 5 keeps five and 99 keeps all twelve. Without the setting nothing is cut.
    files.resize(std::min(files.size(), std::size_t(std::max(wanted, 1))));
    return files;
}

// Carries a replay text through read_replay and play_replay and hands back the single line that
// describes the outcome. An empty line means that game and file agreed to the end; otherwise it
// holds either a reading error or the first point of difference.
class Replays : public ::testing::Test {
protected:
    // Once for both suites: the display, the back buffer and the pictures live until the end.
    static void SetUpTestSuite()
    {
        // GoogleTest calls this for each suite built on the class, here Replays and ReplayFile.
        // The flag is set only after a successful start, so a failed start is tried again, and
        // reported again, for the next suite.
        static bool started = false;
        if (started)
            return;
        ASSERT_EQ(start_headless_game(), "");
        started = true;
    }
    // Plays the text as a fresh run of the program, with the walk-on's trace kept off the test's output.
    static std::string play(const std::string& text)
    {
        // The flag is global, and a replay that presses Esc ends the game through it. It is
        // cleared before playing so that an earlier quit cannot end this run, and again afterwards
        // so that none leaks into a later test.
        quit_requested = false;
        ::testing::internal::CaptureStdout();
        const std::string parted = play_replay(read_replay(text), ReplayPace::one_tick_a_frame);
        ::testing::internal::GetCapturedStdout();
        quit_requested = false;
        return parted;
    }
};

// Adds the file name as a parameter to the shared fixture, so that each replay file becomes a test
// of its own and fails under its own name.
class ReplayFile : public Replays, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReplayFile, TheGameDoesWhatTheFileSays)
{
    const std::string text = read_text(std::filesystem::path(TAPSPRINT_REPLAYS) / GetParam());
    // Separates a missing or empty file from a replay that goes wrong while it is played.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(play(text), "") << GetParam();
    // Keeps the last picture of the run, under the file's name without its extension.
    save_for_inspection(back_buffer, "replay-" + GetParam().substr(0, GetParam().rfind('.')));
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayFile, ::testing::ValuesIn(replay_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so "two-taps.replay" becomes "two_taps". Names
                             // that differ only in other characters would collide, and test names
                             // must be unique.
                             std::string name = info.param.substr(0, info.param.rfind('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A file that parts from the game says at which tick, with the line and what each side says.
TEST_F(Replays, AFileThatPartsFromTheGameNamesTheFirstTickWhereItDoes)
{
    struct Case {
        const char* name;
        std::string text;
        std::string parted;
    };
    // Brings a replay to the race's first tick: 161 idle ticks for the intro, then two for the
    // title, one with no key and one with Space. That makes 163 ticks and four lines, on which the
    // numbers in the cases below build.
    const std::string to_race = "- x161\n= intro ends\n- space\n= title ends\n";
    // Ticks are counted from the start of the program and again within each screen. In "a wrong
    // time", 163 + 721 + 3 = 887 is race tick 724; three running ticks are 3 / 60 = 0.05 seconds.
    // In "the file runs out", 163 + 10 = 173 ticks are present, so tick 174 is the first without
    // one. The last two cases are never played: their reading error comes back through the same
    // string.
    const std::vector<Case> cases = {
        {"the intro ends a tick later than the file says", "- x160\n= intro ends\n",
         "tick 160 (intro tick 160, line 1): the file says \"intro ends\" (line 2), the game does not"},
        {"an end the file leaves out", "- x170\n",
         "tick 161 (intro tick 161, line 1): the game says \"intro ends\", the file does not"},
        {"a wrong time", to_race + "- x721\n= walk-on ends\n- x3\n= time 1\n",
         "tick 887 (race tick 724, line 7): the file says \"time 1\" (line 8), the game shows \"time 0.05\""},
        {"the file runs out", to_race + "- x10\n",
         "tick 174: the file ends, the game's race screen goes on after its tick 10"},
        {"the file goes on after Esc", "esc\n= intro ends\n= quit\nesc x2\n",
         "tick 2 (line 4): the file goes on, the game has ended"},
        {"a file that covers only the intro", "- x161\n= intro ends\n", "the file ends before a race does"},
        {"a file that ends with the title", to_race, "the file ends before a race does"},
        {"an unknown key", "- space+left\n", "line 1: unknown keys \"space+left\""},
        {"an unknown expectation", "-\n= intro starts\n", "line 2: unknown expectation \"intro starts\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.text), c.parted);
    }
}

// Whatever a file holds, reading it ends with ticks or with one error naming the line.
TEST(ReplayFormat, AHostileFileGetsOneErrorNamingItsLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The first repeat count fits no integer type, so it has to be refused and not wrapped into a
    // small number. In the third case each line is within the limit and only the sum, 400000,
    // exceeds it. The binary case passes its length of 13, and its literal is split after \x7f
    // because the E that follows would be read as another hex digit; unprintable bytes come back
    // as question marks, which keeps the message readable.
    const std::vector<Case> cases = {
        {"a repeat past any int", "-\n- x99999999999999999999999\n",
         "line 2: \"x99999999999999999999999\" repeats the line more than 324000 times (three hours of play)"},
        {"a repeat just past three hours", "- x324001\n",
         "line 1: \"x324001\" repeats the line more than 324000 times (three hours of play)"},
        {"repeats that add up past three hours", "- x200000\nspace x200000\n",
         "line 2: the file holds more than 324000 ticks (three hours of play)"},
        {"a repeat of nothing", "- x0\n", "line 1: \"x0\" repeats the line no time at all"},
        {"bytes of another file", std::string("-\n\x7f" "ELF\x02\x01\x01 x3\n", 13),
         "line 2: unknown keys \"?ELF???\""},
        {"a dangling plus", "space+\n", "line 1: unknown keys \"space+\""},
        {"an expectation first", "= intro ends\n-\n", "line 1: an expectation before the first tick"},
        {"an empty expectation", "-\n=\n", "line 2: unknown expectation \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_replay(c.text).error, c.error);
    }
    // One line may hold several ticks, and the repeat applies to all of them: two ticks times
    // 162000 is exactly 324000, the largest size accepted.
    const Replay longest = read_replay("- space x162000\n");
    EXPECT_EQ(longest.error, "") << "three hours of play are read";
    EXPECT_EQ(longest.ticks.size(), 324000u);
    const Replay crlf = read_replay("- x2\r\n= intro ends\r\n");
    EXPECT_EQ(crlf.error, "") << "line ends of another system are space";
}

// The compact form and the long one are the same ticks.
TEST(ReplayFormat, ARepeatedLineIsItsTicksInARow)
{
    // The repeat covers the pair of idle tick and Space tick, giving six ticks, and the text after
    // # is ignored. With the final up+down both forms have seven.
    const Replay compact = read_replay("- space x3  # three pairs\n= finish\nup+down\n");
    const Replay long_form = read_replay("-\nspace\n-\nspace\n-\nspace\n= finish\nup+down\n");
    ASSERT_EQ(compact.error, "");
    // Checked fatally, because the loop and the lines after it index seven ticks without looking
    // at the size.
    ASSERT_EQ(compact.ticks.size(), 7u);
    ASSERT_EQ(long_form.ticks.size(), 7u);
    for (std::size_t i = 0; i < 7; i++) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        EXPECT_EQ(compact.ticks[i].space, long_form.ticks[i].space);
        EXPECT_EQ(compact.ticks[i].after.size(), long_form.ticks[i].after.size());
    }
    EXPECT_TRUE(compact.ticks[6].up && compact.ticks[6].down && !compact.ticks[6].space);
    // An expectation belongs to the tick before it, so "= finish" hangs on the sixth tick, index
    // 5, the last of the repeated ones, and not on each repeat.
    EXPECT_EQ(compact.ticks[5].after.at(0).what, "finish");
}

}  // namespace
