// The XM module check that guards DUMB: which modules it lets through to be played, which it refuses, and why.
#include "music/xm_check.h"
#include "music/xm_load.h"
#include "music/music.h"
#include "module_render.h"
#include "music_xm.h"
#include "xm_fixture.h"

#include <dumb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads through the game's path and renders a second as the game plays; the peak, or -1 with fault set if refused.
int played_peak(const Bytes& bytes, std::string& fault)
{
    // Null means refused, with the reason in fault, and then there is nothing to unload. A module
    // that loads belongs to this function until unload_duh.
    DUH* module = load_checked_xm(bytes.data(), bytes.size(), fault);
    if (!module)
        return -1;
    // MUSIC_RATE samples make one second at the game's own rate. The result is a separate vector,
    // so the module can be released before the peak is taken.
    const std::vector<short> pcm = render_as_game(module, MUSIC_RATE);
    unload_duh(module);
    int peak = 0;
    // Widened to int before abs, so that -32768, which has no positive counterpart in a short,
    // counts as 32768. A silent module ends with peak 0.
    for (short s : pcm)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// Binary mode keeps the bytes as they are on any platform. A missing file gives an empty vector,
// which the size assertions in the tests using it catch.
Bytes read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A module that must load and be heard; the name only labels a failure.
struct Accepted {
    const char* name;
    Bytes bytes;
};

// Two samples of `length` bytes each (5 to 7) whose first sample ends with the start of "OggS" and whose
// second begins with the rest, so that a look-ahead past the first sample's end finds an Ogg stream.
TinyModule samples_reading_ogg_across(std::uint32_t length)
{
    static const char CAPTURE[] = "OggS";
    TinyModule m;
    m.instruments = {{length, length}};
    // Filler of a value that occurs nowhere in "OggS", so that only the four bytes placed below
    // can form it.
    m.sample_starts_with = Bytes(length, 1);
    for (std::uint32_t k = 0; k < 4; k++) {
        // Position 4 is where "OggS" would stand after a four-byte unpacked length, the place a
        // check for compressed samples has to look at.
        const std::uint32_t at = 4 + k;  // counted from the first sample's start
        // Positions past the first sample wrap to the front of the byte string. For length 5 the O
        // goes to index 4, and "ggS" to 0, 1 and 2, which gives g g S 1 O: read on its own, one
        // sample holds no "OggS", but two in a row do. For length 7 only the S wraps.
        m.sample_starts_with[at < length ? at : at - length] = static_cast<unsigned char>(CAPTURE[k]);
    }
    return m;
}

// Guards against a check that is too strict. Each case sits at a limit or has an oddity the player
// copes with, and it must both pass the check and produce sound, since passing alone would not
// show that DUMB can play it.
TEST(XmCheck, ModulesAtTheLimitsAreAcceptedAndPlay)
{
    // Built with the asset generator's own types and writer, to keep that tool's output within
    // what the check accepts.
    XmModule assetgen_module;
    assetgen_module.channels = 1;
    assetgen_module.order = {0};
    XmPattern pattern;
    pattern.rows = 1;
    // One row on one channel needs exactly one cell: note 49 on instrument 1, the only one
    // defined.
    pattern.cells = {XmCell{49, 1, 0, 0, 0}};
    assetgen_module.patterns = {pattern};
    XmInstrument instrument;
    instrument.samples = {XmSample{"saw", {0, 8000, 16000, 24000, 16000, 8000, 0, -8000}, true}};
    assetgen_module.instruments = {instrument};

    // In packed cells a byte with the top bit set says which fields follow: 1 note, 2 instrument,
    // 4 volume, 8 effect, 16 parameter. So 0x83 brings note and instrument, 0x9B adds effect and
    // parameter, and 0x80 is an empty cell. Without the top bit the cell is five plain bytes. Note
    // 97 is the note-off, and effect 20 is K, which releases the note at the tick in its
    // parameter. The hand-written patterns mostly have two rows of two channels, so four cells.
    const std::vector<Accepted> cases = {
        {"the tiny module", write(TinyModule{})},
        {"the game's own module", read_file("xm/bgmusic.xm")},
        {"a module from the asset generator's writer", write_xm(assetgen_module)},
        {"BPM 1", with([](TinyModule& m) { m.bpm = 1; })},
        {"BPM 255", with([](TinyModule& m) { m.bpm = 255; })},
        {"speed 255", with([](TinyModule& m) { m.speed = 255; })},
        {"speed 0, which the player reads as 6", with([](TinyModule& m) { m.speed = 0; })},
        {"one channel", with([](TinyModule& m) {
             // With a single channel each row is one cell: the note in row 0, and in row 1 a cell
             // carrying only the note-off.
             m.channels = 1;
             m.patterns = {{2, {0x83, 49, 1, 0x81, 97}}};
         })},
        {"64 channels, an empty pattern", with([](TinyModule& m) {
             // 64 channels times 2 rows are 128 empty cells. The first is turned into a note by
             // changing its leading byte and inserting the note and instrument behind it. The
             // second pattern declares 64 rows but stores no cell data at all.
             m.channels = 64;
             m.patterns = {{2, Bytes(128, 0x80)}, {64, {}}};
             m.patterns[0].second[0] = 0x83;
             m.patterns[0].second.insert(m.patterns[0].second.begin() + 1, {49, 1});
         })},
        {"256 orders", with([](TinyModule& m) { m.orders = 256; })},
        {"256 rows", with([](TinyModule& m) {
             // 256 rows of two channels are 512 cells, all empty but the first, which gives the
             // module something to play.
             Bytes cells(512, 0x80);
             cells[0] = 0x83;
             cells.insert(cells.begin() + 1, {49, 1});
             m.patterns = {{256, cells}};
         })},
        {"an unpacked cell naming instrument 0 beside a note",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 49, 0, 0, 0, 0, 0x80}}}; })},
        {"instrument 0 beside a note released after five ticks (K05)",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x9B, 49, 0, 20, 5, 0x80}}}; })},
        {"a note-off naming the module's instrument", with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x83, 97, 1, 0x80}}}; })},
        {"a note naming a missing instrument, played like instrument 0",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x83, 49, 9, 0x80}}}; })},
        {"a note naming instrument 255 of 1, released by K05",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x9B, 49, 255, 20, 5, 0x80}}}; })},
        {"a header of 20 bytes and its one order, as the most used tracker writes it",
         with([](TinyModule& m) { m.header_size = 21; })},
        {"a header of 84 bytes for 64 orders", with([](TinyModule& m) { m.header_size = 84; m.orders = 64; })},
        {"16 samples in one instrument", with([](TinyModule& m) { m.instruments = {std::vector<std::uint32_t>(16, 4)}; })},
        {"an instrument without samples", with([](TinyModule& m) { m.instruments.push_back({}); })},
        {"an instrument header cut from the usual 263 bytes to the 243 read", with([](TinyModule& m) { m.instrument_header_size = 243; })},
        {"an envelope of 12 points", with([](TinyModule& m) { m.volume_points = 12; })},
        // The player keeps a sample's length and loop in a long, 32 bits on a 32-bit processor, adds the
        // loop's start and length, halves them for 16-bit and stereo samples and compares them as
        // unsigned 32-bit numbers: loops near and past those limits are kept or dropped alike everywhere.
        {"a loop running past its sample's end, dropped", with([](TinyModule& m) {
             // The loop would end at 4 + 1000 = 1004, far beyond the sample. The module must still
             // be heard without it.
             m.samples_looped = true;
             m.loop_start = 4;
             m.loop_length = 1000;
         })},
        {"a loop ending at 2^31 - 1", with([](TinyModule& m) {
             // 0x7FFFFFF7 + 8 = 0x7FFFFFFF, the largest end that a signed 32-bit number can hold.
             m.samples_looped = true;
             m.loop_start = 0x7FFFFFF7;
             m.loop_length = 8;
         })},
        {"a 16-bit loop ending past 2^31, negative in a 32-bit long", with([](TinyModule& m) {
             // Type 0x10 marks 16-bit samples. The end is 2 + 0x80000000 = 0x80000002, just past
             // what a signed 32-bit number can hold.
             m.samples_looped = true;
             m.sample_type = 0x10;
             m.loop_start = 2;
             m.loop_length = 0x80000000;
         })},
        {"a 16-bit loop whose end wraps past 2^32 to before its start", with([](TinyModule& m) {
             // 8 + 0xFFFFFFFC is 2^32 + 4, which leaves 4 in 32 bits: an end that lies before the
             // start at 8.
             m.samples_looped = true;
             m.sample_type = 0x10;
             m.loop_start = 8;
             m.loop_length = 0xFFFFFFFC;
         })},
        {"a stereo 16-bit loop starting at 2^32 - 4", with([](TinyModule& m) {
             // Type 0x30 is 16-bit and stereo together. The start is 2^32 - 4, and adding 8 wraps
             // the end to 4.
             m.samples_looped = true;
             m.sample_type = 0x30;
             m.instruments = {{64}};
             m.loop_start = 0xFFFFFFFC;
             m.loop_length = 8;
         })},
        {"a bad envelope that is off", with([](TinyModule& m) { m.volume_points = 13; m.volume_type = 0; })},
        {"a panning envelope of 12 points", with([](TinyModule& m) { m.panning_points = 12; m.panning_type = 1; })},
        {"an 8-bit stereo sample whose reserved byte happens to be the ADPCM mark",
         with([](TinyModule& m) { m.sample_type = 0x20; m.sample_reserved = 0xAD; })},
        {"samples of 5 bytes with \"OggS\" across their border", write(samples_reading_ogg_across(5))},
        {"samples of 6 bytes with \"OggS\" across their border", write(samples_reading_ogg_across(6))},
        {"samples of 7 bytes with \"OggS\" across their border", write(samples_reading_ogg_across(7))},
    };
    for (const Accepted& module : cases) {
        SCOPED_TRACE(module.name);
        // Stops at an empty or very short module, such as the game's file when it was not found,
        // before that shows up as a puzzling refusal.
        ASSERT_GT(module.bytes.size(), 80u);
        std::string fault;
        // One comparison covers both failures: -1 for a refused module and 0 for one that loads
        // but stays silent.
        EXPECT_GT(played_peak(module.bytes, fault), 0) << "refused, or accepted but not played by DUMB";
        EXPECT_EQ(fault, "");
    }
}

// The fault_class labels the case in the test's output; message is compared word for word, so a
// change of wording in the check has to be repeated here.
struct Refused {
    const char* fault_class;
    Bytes bytes;
    const char* message;
};

// Each case has a fault meant to be the one reported, so the exact message shows that the right
// rule refused it and not some other one further on.
TEST(XmCheck, BrokenModulesAreRefusedWithTheirFault)
{
    Bytes not_xm = write(TinyModule{});
    // Damages a letter of the "Extended Module: " signature that opens an XM file.
    not_xm[3] = 'X';
    Bytes no_end_of_title = write(TinyModule{});
    // The signature takes 17 bytes and the title 20, so the 0x1A that must follow them is at
    // offset 37.
    no_end_of_title[37] = 0;

    // Several numbers test the check's own arithmetic. 0xFFFFFFF8 + 16 = 4294967304 no longer fits
    // 32 bits, so lengths must be added in a wider type or the sum would look like 8. 1280 is 256
    // rows of one channel at five bytes, hence 1281 as the first refused size. The ADPCM case
    // holds 16 + 32 = 48 bytes for 64 declared, yet it must be reported as compressed, not as too
    // long.
    const std::vector<Refused> cases = {
        {"BPM 0 divides by zero", with([](TinyModule& m) { m.bpm = 0; }), "has BPM 0, outside 1-255"},
        {"BPM 256 is 0 in the player's byte", with([](TinyModule& m) { m.bpm = 256; }), "has BPM 256, outside 1-255"},
        {"BPM 512", with([](TinyModule& m) { m.bpm = 512; }), "has BPM 512, outside 1-255"},
        {"speed past a byte", with([](TinyModule& m) { m.speed = 256; }), "has speed 256, more than 255"},
        {"sample longer than the file",
         with([](TinyModule& m) { m.instruments = {{0x7FFFFFF0}}; m.sample_bytes_present = 16; }),
         "has instrument 1 with samples longer than the rest of the file (2147483632 bytes declared, 16 present)"},
        {"sample length past 2^31, negative in a 32-bit long",
         with([](TinyModule& m) { m.instruments = {{0x80000010}}; m.sample_bytes_present = 16; }),
         "has instrument 1 with samples longer than the rest of the file (2147483664 bytes declared, 16 present)"},
        {"sample lengths adding up past 2^32", with([](TinyModule& m) { m.instruments = {{0xFFFFFFF8, 16}}; m.sample_bytes_present = 16; }),
         "has instrument 1 with samples longer than the rest of the file (4294967304 bytes declared, 32 present)"},
        {"samples together longer than the file", with([](TinyModule& m) { m.instruments = {{16, 16}}; m.sample_bytes_present = 8; }),
         "has instrument 1 with samples longer than the rest of the file (32 bytes declared, 16 present)"},
        {"note-off naming instrument 0", with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x83, 97, 0, 0x80}}}; }),
         "has pattern 0 with a note-off naming instrument 0 in row 1"},
        {"note-off naming a missing instrument", with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x83, 97, 9, 0x80}}}; }),
         "has pattern 0 with a note-off naming instrument 9 of 1 in row 1"},
        {"a missing instrument without a note", with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x82, 2, 0x80}}}; }),
         "has pattern 0 naming instrument 2 of 1 in row 1 without starting a note"},
        {"a missing instrument beside a note released at once",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x8B, 49, 2, 20, 0x80}}}; }),
         "has pattern 0 naming instrument 2 of 1 in row 1 without starting a note"},
        {"an unpacked cell naming a missing instrument beside note 0",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0, 2, 0, 0, 0, 0x80}}}; }),
         "has pattern 0 naming instrument 2 of 1 in row 1 without starting a note"},
        {"Ogg-compressed samples after their unpacked length",
         with([](TinyModule& m) { m.sample_starts_with = {16, 0, 0, 0, 'O', 'g', 'g', 'S', 0, 2}; }),
         "has instrument 1 with compressed samples the music player cannot decode (Ogg Vorbis); save the module with "
         "uncompressed samples"},
        {"samples that are a bare Ogg stream", with([](TinyModule& m) { m.sample_starts_with = {'O', 'g', 'g', 'S', 0, 2}; }),
         "has instrument 1 with compressed samples the music player cannot decode (Ogg Vorbis); save the module with "
         "uncompressed samples"},
        {"ADPCM-packed samples (16 bytes of table, then two samples a byte)",
         with([](TinyModule& m) { m.instruments = {{64}}; m.sample_reserved = 0xAD; m.sample_bytes_present = 16 + 32; }),
         "has instrument 1 with compressed samples the music player cannot decode (ADPCM); save the module with "
         "uncompressed samples"},
        {"instrument 0 without a note", with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x82, 0, 0x80}}}; }),
         "has pattern 0 naming instrument 0 in row 1 without starting a note"},
        {"instrument 0 beside a note released at once",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x8B, 49, 0, 20, 0x80}}}; }),
         "has pattern 0 naming instrument 0 in row 1 without starting a note"},
        {"an unpacked empty cell naming instrument 0 (a note-off to the player)",
         with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0, 0, 0, 0, 0, 0x80}}}; }),
         "has pattern 0 naming instrument 0 in row 1 without starting a note"},
        {"a note past the note-off", with([](TinyModule& m) { m.patterns = {{2, {0x83, 98, 1, 0x80, 0x80, 0x80}}}; }),
         "has pattern 0 with note 98 in row 0, outside 1-97"},
        {"last cell runs past the pattern's data", with([](TinyModule& m) { m.patterns = {{2, {0x83, 49, 1, 0x80, 0x80, 0x83, 49}}}; }),
         "has pattern 0 with a cell in row 1 running past its data"},
        {"unpacked last cell runs past the data", with([](TinyModule& m) { m.patterns = {{1, {0x83, 49, 1, 49, 1}}}; }),
         "has pattern 0 with a cell in row 0 running past its data"},
        {"fewer rows of cells than declared", with([](TinyModule& m) { m.patterns[0].first = 3; }),
         "has pattern 0 holding 2 full rows of cells, not the 3 it declares"},
        {"more rows of cells than declared, past the player's buffer", with([](TinyModule& m) { m.patterns[0].first = 1; }),
         "has pattern 0 holding 2 full rows of cells, not the 1 it declares"},
        {"257 rows", with([](TinyModule& m) { m.patterns[0].first = 257; }), "has pattern 0 with 257 rows, more than 256"},
        {"more cell bytes than 256 rows can hold", with([](TinyModule& m) { m.channels = 1; m.patterns = {{2, Bytes(1281, 0x80)}}; }),
         "has pattern 0 with 1281 bytes of cells, more than 1280"},
        {"a pattern past the end of the file", with([](TinyModule& m) { m.declared_patterns = 2; m.declared_instruments = 1; m.instruments.clear(); }),
         "has pattern 1 ending inside its header"},
        {"0 channels", with([](TinyModule& m) { m.channels = 0; }), "has 0 channels, outside 1-64"},
        {"65 channels", with([](TinyModule& m) { m.channels = 65; }), "has 65 channels, outside 1-64"},
        {"0 orders", with([](TinyModule& m) { m.orders = 0; }), "has 0 orders, outside 1-256"},
        {"257 orders", with([](TinyModule& m) { m.orders = 257; }), "has 257 orders, outside 1-256"},
        {"257 patterns", with([](TinyModule& m) { m.declared_patterns = 257; }), "has 257 patterns, more than 256"},
        {"129 instruments", with([](TinyModule& m) { m.declared_instruments = 129; }), "has 129 instruments, more than 128"},
        {"17 samples in an instrument", with([](TinyModule& m) { m.instruments = {std::vector<std::uint32_t>(17, 1)}; }),
         "has instrument 1 with 17 samples, more than 16"},
        {"a missing instrument", with([](TinyModule& m) { m.declared_instruments = 2; }), "has instrument 2 ending inside its header"},
        {"an instrument header past the file", with([](TinyModule& m) { m.instruments = {{}}; m.instrument_header_size = 5000; }),
         "has instrument 1 running past the end of the file"},
        {"sample headers past the file", with([](TinyModule& m) { m.cut_to = 352 + 263 + 20; }),
         "has instrument 1 with sample headers running past the end of the file"},
        {"sample header size", with([](TinyModule& m) { m.sample_header_size = 39; }),
         "has instrument 1 with sample headers of 39 bytes, not 40"},
        {"13 envelope points", with([](TinyModule& m) { m.volume_points = 13; }),
         "has instrument 1 with an envelope of more than 12 points or above level 64"},
        {"an envelope above 64", with([](TinyModule& m) { m.second_level = 65; }),
         "has instrument 1 with an envelope of more than 12 points or above level 64"},
        {"13 panning envelope points", with([](TinyModule& m) { m.panning_points = 13; m.panning_type = 1; }),
         "has instrument 1 with an envelope of more than 12 points or above level 64"},
        {"a panning envelope above 64", with([](TinyModule& m) { m.panning_points = 2; m.panning_second_level = 65; m.panning_type = 1; }),
         "has instrument 1 with an envelope of more than 12 points or above level 64"},
        {"vibrato type", with([](TinyModule& m) { m.vibrato_type = 4; }), "has instrument 1 with vibrato type 4, outside 0-3"},
        {"not an XM", not_xm, "is not an XM module"},
        {"no 0x1A after the title", no_end_of_title, "is not an XM module"},
        {"an empty file", {}, "is not an XM module"},
        {"version 1.3", with([](TinyModule& m) { m.version = 0x0103; }), "is XM version 1.3; only 1.4 is read"},
        {"version 1.5", with([](TinyModule& m) { m.version = 0x0105; }), "is XM version 1.5; only 1.4 is read"},
        {"a header longer than 276 bytes", with([](TinyModule& m) { m.header_size = 300; }), "has a header of 300 bytes, not 276"},
        {"a header too short for its orders", with([](TinyModule& m) { m.header_size = 21; m.orders = 2; }),
         "has a header of 21 bytes, too short for its 2 orders"},
        {"cut inside the header", with([](TinyModule& m) { m.cut_to = 300; }), "ends inside its header"},
    };
    for (const Refused& module : cases) {
        SCOPED_TRACE(module.fault_class);
        // The check is called directly first, then through the loader. Both must give the same
        // text, which shows that the loader passes the check's reason on unchanged.
        EXPECT_EQ(check_xm_bytes(module.bytes.data(), module.bytes.size()), module.message);
        std::string fault;
        // A refusal must return null: a module returned here would be lost, as nothing in this
        // loop unloads it.
        EXPECT_EQ(load_checked_xm(module.bytes.data(), module.bytes.size(), fault), nullptr);
        EXPECT_EQ(fault, module.message);
    }
}

// Damages single fields of a written module in place, at offsets counted from the start of its
// first pattern.
TEST(XmCheck, PatternHeaderFieldsAreChecked)
{
    const Bytes good = write(TinyModule{});
    // The header's size is counted from offset 60, so with the full 276 bytes the first pattern
    // begins at 60 + 276 = 336.
    const std::size_t pattern = 336;
    struct Case {
        std::size_t at;
        std::uint32_t value;
        bool wide;
        const char* message;
    };
    // Offset 0 holds the pattern header's length, 4 the packing type and 7 the size of the cell
    // data. The last case declares 200 bytes of cells, while the loop cuts the file to the 9
    // header bytes and 100 more, so the declared size has to be compared with what is really
    // there.
    const Case cases[] = {
        {pattern, 8, true, "has pattern 0 with a header of 8 bytes, not 9"},
        {pattern + 4, 1, false, "has pattern 0 with packing type 1, not 0"},
        {pattern + 7, 200, false, "has pattern 0 running past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh copy for each case, so that one case's damage cannot cause the next one's
        // message.
        Bytes bytes = good;
        // The header's length is a 32-bit field; writing the cell size that wide would run over
        // the bytes after it.
        if (c.wide)
            set_u32(bytes, c.at, c.value);
        else
            set_u16(bytes, c.at, c.value);
        // A pattern's declared size that runs past the file must not be read from the instrument after it.
        if (c.at == pattern + 7)
            bytes.resize(pattern + 9 + 100);
        EXPECT_EQ(check_xm_bytes(bytes.data(), bytes.size()), c.message);
    }
}

// A sample too short to hold an unpacked length and "OggS" is never looked at past its end, not even
// where the file ends right after it: each module is checked from a copy exactly as large as its bytes,
// so that the sanitizer build sees any read past them.
TEST(XmCheck, ShortSamplesAreNotReadPastTheirEnd)
{
    for (std::uint32_t length = 4; length <= 7; length++) {
        SCOPED_TRACE("samples of " + std::to_string(length) + " bytes");
        // Length 4 uses the plain module: the helper would put all of "OggS" at the start of the
        // second sample, a bare Ogg stream that is rightly refused. From 5 to 7 the word is split
        // across the border.
        TinyModule m = length > 4 ? samples_reading_ogg_across(length) : TinyModule{};
        // Set for both branches, because the plain module does not come with these two sample
        // lengths.
        m.instruments = {{length, length}};
        const Bytes bytes = write(m);
        // A vector may own more memory than its size, and a read into that spare room could go
        // unnoticed. Here the allocation ends with the module's last byte.
        const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        EXPECT_EQ(check_xm_bytes(exact.get(), bytes.size()), "");
    }
}

// Cutting a module before its last byte leaves something the game's loading refuses: every size and
// offset is measured against the bytes present. The tiny modules are cut at every byte; the game's
// at every byte of its header and first patterns, then every 13th, and at each of its last 16.
TEST(XmCheck, TruncatedModulesAreRefused)
{
    // The second module has the short header that the loader widens, so cuts are also tried on
    // that path and not only on headers that are already complete.
    for (const Bytes& whole : {write(TinyModule{}), with([](TinyModule& m) { m.header_size = 21; }), read_file("xm/bgmusic.xm")}) {
        // Ensures that the cuts reach beyond a full header into the patterns, and that the game's
        // file was found at all.
        ASSERT_GT(whole.size(), 336u);
        // The condition chooses the step: one byte below 2048 and again when 16 or fewer bytes
        // remain, 13 in between, which keeps the long module's run short. The size stays below the
        // whole, so the complete module, which would be accepted, is never tried.
        for (std::size_t size = 0; size < whole.size(); size += size < 2048 || size + 16 >= whole.size() ? 1 : 13) {
            // Size 0 makes an empty vector, whose data() may be null, so the loader has to refuse
            // on the size before it reads anything.
            const Bytes cut(whole.begin(), whole.begin() + size);
            std::string fault;
            ASSERT_EQ(load_checked_xm(cut.data(), cut.size(), fault), nullptr) << "accepted when cut to " << size << " bytes";
            // A refusal without a reason would leave the caller with nothing to report.
            ASSERT_NE(fault, "");
        }
    }
}

// The short header is widened to the 276 bytes DUMB reads, exactly: the fields kept, the order table
// padded with zeros, everything after the header moved along unchanged.
TEST(XmCheck, AShortHeaderIsWidenedWithItsOrdersKept)
{
    const Bytes short_header = with([](TinyModule& m) {
        // The header's fixed fields take 20 bytes, so 23 leaves room for just the three orders.
        m.header_size = 23;
        m.orders = 3;
        m.order_table = {0, 7, 0};  // the second names a pattern the module lacks, which the player skips
        // The last of the three orders, and not 0, so that a restart position lost in the widening
        // would be noticed.
        m.restart = 2;
    });
    // The same module written with the usual full header. Comparing all its bytes checks the
    // padding and the moved patterns and instruments in one step.
    const Bytes expected = with([](TinyModule& m) {
        m.orders = 3;
        m.order_table = {0, 7, 0};
        m.restart = 2;
    });
    Bytes widened;
    ASSERT_TRUE(widen_xm_header(short_header.data(), short_header.size(), widened));
    EXPECT_EQ(widened, expected);
    // Read from the widened bytes, to show that the restart position is still found where the
    // reader looks for it.
    EXPECT_EQ(xm_restart_order(widened.data(), widened.size()), 2);
    const Bytes whole = write(TinyModule{});
    // False means there was nothing to widen. The vector still holds the earlier result, so
    // comparing it with expected shows that the output was not written; a caller then goes on with
    // its original bytes.
    EXPECT_FALSE(widen_xm_header(whole.data(), whole.size(), widened));
    EXPECT_EQ(widened, expected) << "left untouched";
}

}  // namespace
