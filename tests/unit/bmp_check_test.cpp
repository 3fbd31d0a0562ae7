// The picture-file check that guards load_bitmap: what it accepts, what it refuses, and why.
#include "pictures/bmp_check.h"
#include "pictures/pictures.h"
#include "core/start_up_failure.h"
#include "bmp_writer.h"
#include "headless.h"
#include "picture_checks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Checks how the game screens BMP files before Allegro loads them. The tests make files in memory,
// either by letting Allegro save one and overwriting header bytes or by describing one for the BMP
// writer, then pass them to check_bmp_bytes, check_bmp_file and load_picture. Accepted pictures
// are loaded and compared pixel by pixel; refused ones are matched against the wording of the
// reason. Tests that need files on disk share the fixture's folder, which SetUp makes anew for
// each test after starting Allegro. Cases where the program must end run in a death test's child
// process.
class BmpCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: the tests create and load bitmaps, which Allegro allows only once it is
        // initialised.
        start_headless_allegro();
        // mkdtemp overwrites the X's in place, so this has to be a writable local array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/bmpcheck.XXXXXX";
        folder = mkdtemp(pattern);
        remove_at_exit(folder);
    }
    // A death test's child ends inside the game's exit path and never reaches TearDown.
    static void remove_at_exit(const std::string& path)
    {
        // Constructed before the handler below is registered, so at exit it is destroyed after the
        // handler has run. Swapping the two statics would make the handler walk a destroyed
        // vector.
        static std::vector<std::string> folders;
        // A function-local static is initialised once, so however many tests call this, one
        // handler is registered and it clears the whole list.
        static const bool registered = std::atexit([] {
            for (const std::string& each : folders)
                std::filesystem::remove_all(each);
        }) == 0;
        if (registered)
            folders.push_back(path);
    }
    // The usual clean-up. The folder stays in the exit handler's list, which does no harm:
    // remove_all on a path that is gone removes nothing and reports no error.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A real BMP written by Allegro: 24-bit, or 8-bit with a palette.
    Bytes saved_bmp(int width, int height, int depth = 32)
    {
        // The depth belongs to the bitmap in memory. Allegro writes 8-bit bitmaps as 8-bit files
        // and deeper ones as 24-bit files, so the default of 32 gives a 24-bit file: 80x60 takes
        // 54 header bytes plus 60 rows of 240, 14454 in all.
        BITMAP* picture = create_bitmap_ex(depth, width, height);
        // In an 8-bit bitmap a colour is a palette index, here 3; at other depths it is a packed
        // value that must be made for that depth.
        clear_to_color(picture, depth == 8 ? 3 : makecol_depth(depth, 10, 200, 30));
        PALETTE palette;
        // Allegro's palette levels run from 0 to 63, so i / 4 spreads 256 entries over that range:
        // entry 255 gets 63.
        for (int i = 0; i < 256; i++)
            palette[i] = RGB{static_cast<unsigned char>(i / 4), 20, 40, 0};
        const std::string path = folder + "/saved.bmp";
        save_bmp(path.c_str(), picture, palette);
        destroy_bitmap(picture);
        // Read back at once, because the next call overwrites the same saved.bmp.
        return read_file(path);
    }
    static Bytes read_file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream-buffer iterators copy raw bytes without skipping whitespace. A file that cannot
        // be opened gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = folder + "/" + name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the caller can open the path straight away.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    static void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value)
    {
        // BMP numbers are stored low byte first: 0x80000001 becomes 01 00 00 80. The four bytes
        // must already exist, as nothing here grows the vector.
        for (int i = 0; i < 4; i++)
            bytes[at + i] = (value >> (8 * i)) & 255;
    }
    static void put_u16(Bytes& bytes, std::size_t at, unsigned value)
    {
        // Low byte first again: 30000 is 0x7530 and is stored as 30 75 in hexadecimal.
        bytes[at] = value & 255;
        bytes[at + 1] = value >> 8;
    }

    std::string folder;
};

// Loads a picture as the game's start-up does: a picture the catalogue cannot load ends the program
// with the catalogue's sentence.
BITMAP* load_as_start_up(const PictureFile& file)
{
    std::string problem;
    BITMAP* picture = load_picture(file, problem);
    // load_picture reports failure as nullptr plus a sentence in problem. fail_start_up turns that
    // into the end of the program, which is what the death tests below wait for: exit code 1 and
    // the sentence on stderr.
    if (!picture)
        fail_start_up(problem);
    return picture;
}

struct Readable {
    const char* name;
    Bytes bytes;
    int width, height;
    bool striped;  // columns alternate between the BMP writer's two colours
};

TEST_F(BmpCheck, PicturesInEveryReadFormAreAcceptedAndLoad)
{
    // Width 91 leaves rows that do not fill whole 4-byte units: at 24 bits a row is 273 bytes,
    // padded to 276. 1600x1250 is exactly 2000000 pixels, the most that is allowed.
    const std::vector<Readable> pictures = {
        {"Allegro's 32-bit", saved_bmp(90, 64, 32), 90, 64, false},
        {"Allegro's 8-bit", saved_bmp(90, 64, 8), 90, 64, false},
        {"1-bit", write_bmp({91, 64, 1, false}), 91, 64, true},
        {"4-bit", write_bmp({91, 64, 4, false}), 91, 64, true},
        {"OS/2 header, 8-bit", write_bmp({91, 64, 8, true}), 91, 64, true},
        {"OS/2 header, 24-bit", write_bmp({91, 64, 24, true}), 91, 64, true},
        {"OS/2 header, 32-bit", write_bmp({91, 64, 32, true}), 91, 64, true},
        {"32-bit at the pixel limit", write_bmp({1600, 1250, 32, false}), 1600, 1250, true},
    };
    for (const Readable& picture : pictures) {
        SCOPED_TRACE(picture.name);
        // The bytes in memory and the same bytes on disk must get the same verdict; an empty
        // string means accepted.
        EXPECT_EQ(check_bmp_bytes(picture.bytes.data(), picture.bytes.size(), 80, 60), "");
        const std::string path = write("ok.bmp", picture.bytes);
        EXPECT_EQ(check_bmp_file(path.c_str(), 80, 60), "");
        BITMAP* loaded = load_as_start_up({path.c_str(), 80, 60});
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->w, picture.width);
        EXPECT_EQ(loaded->h, picture.height);
        if (picture.striped) {
            // makecol packs for the current colour depth, which is also the depth Allegro converts
            // a loaded picture to, so the values can be compared with getpixel directly.
            const int even = makecol(BMP_WRITER_EVEN_RGB[0], BMP_WRITER_EVEN_RGB[1], BMP_WRITER_EVEN_RGB[2]);
            const int odd = makecol(BMP_WRITER_ODD_RGB[0], BMP_WRITER_ODD_RGB[1], BMP_WRITER_ODD_RGB[2]);
            EXPECT_EQ(getpixel(loaded, 0, 0), even);
            EXPECT_EQ(getpixel(loaded, 1, picture.height - 1), odd);
            // The last column shows whether rows are read to their end. With width 91 it is column
            // 90, so even; with width 1600 it is column 1599, so odd.
            EXPECT_EQ(getpixel(loaded, picture.width - 1, picture.height / 2), (picture.width - 1) % 2 ? odd : even);
        }
        destroy_bitmap(loaded);
    }
}

void expect_fits_message_box(const std::string& message);

// One way to spoil a good 80x60 file. The edit works in place on the bytes, and being a plain
// function pointer it accepts only lambdas that capture nothing.
struct Defect {
    const char* name;
    void (*apply)(Bytes&);
    const char* says;  // part of the message
};

TEST_F(BmpCheck, DefectiveFilesGetAClearReason)
{
    // Byte offsets used by the edits: 10 start of pixels, 14 header size, 18 width, 22 height, 26
    // planes, 28 bits per pixel, 30 compression, 46 palette colours. Several values are chosen to
    // wrap in 32 bits: pixels at 0xfffffff0 plus 14400 bytes would seem to end at 14384, inside
    // the 14454-byte file, and 0x40000000 palette entries of 4 bytes would seem to take 0 bytes.
    const std::vector<Defect> defects = {
        {"text file", [](Bytes& b) { b.assign({'h', 'e', 'l', 'l', 'o', '\n'}); }, "not a BMP"},
        {"empty file", [](Bytes& b) { b.clear(); }, "not a BMP"},
        {"cut inside the header", [](Bytes& b) { b.resize(30); }, "cut short"},
        {"cut inside the pixels", [](Bytes& b) { b.resize(b.size() / 2); }, "cut short"},
        {"too small", [](Bytes& b) { put_u32(b, 18, 40); put_u32(b, 22, 30); }, "too small"},
        {"one column too narrow", [](Bytes& b) { put_u32(b, 18, 79); }, "is 79x60 pixels, too small"},
        {"one row too short", [](Bytes& b) { put_u32(b, 22, 59); }, "is 80x59 pixels, too small"},
        {"top-down", [](Bytes& b) { put_u32(b, 22, std::uint32_t(-60)); }, "top-down"},
        {"absurd negative height", [](Bytes& b) { put_u32(b, 18, 100); put_u32(b, 22, 0x80000001u); }, "top-down"},
        {"absurd height", [](Bytes& b) { put_u32(b, 18, 1); put_u32(b, 22, 0x7fffffffu); },
         "is 1x2147483647 pixels, too large: a picture of the game may have at most 2000000 pixels"},
        {"absurd width", [](Bytes& b) { put_u32(b, 18, 0x7fffffffu); }, "at most 2000000 pixels"},
        {"65536x65537, 65536 pixels in 32-bit arithmetic", [](Bytes& b) { put_u32(b, 18, 65536); put_u32(b, 22, 65537); },
         "is 65536x65537 pixels, too large"},
        {"pixels at byte 2^32 - 16, ending past 2^32", [](Bytes& b) { put_u32(b, 10, 0xfffffff0u); },
         "its pixels would start past the end of the file"},
        {"a palette of 2^32 - 1 colours", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 46, 0xffffffffu); },
         "it ends inside its palette of 4294967295 colours"},
        {"one pixel over the limit", [](Bytes& b) { put_u32(b, 18, 2000001); put_u32(b, 22, 1); }, "at most 2000000 pixels"},
        {"20000x200", [](Bytes& b) { put_u32(b, 18, 20000); put_u32(b, 22, 200); }, "at most 2000000 pixels"},
        {"zero width", [](Bytes& b) { put_u32(b, 18, 0); }, "impossible size"},
        {"zero height", [](Bytes& b) { put_u32(b, 22, 0); }, "impossible size"},
        {"newer header version", [](Bytes& b) { put_u32(b, 14, 124); }, "convert picture.png -type TrueColor BMP3:picture.bmp"},
        {"V4 header", [](Bytes& b) { put_u32(b, 14, 108); }, "convert picture.png -type TrueColor BMP3:picture.bmp"},
        {"unknown compression", [](Bytes& b) { put_u32(b, 30, 4); }, "colour format"},
        {"run-length encoded, 8 bits", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 30, 1); }, "BMP3:picture.bmp"},
        {"run-length encoded, 4 bits", [](Bytes& b) { put_u16(b, 28, 4); put_u32(b, 30, 2); }, "colour format"},
        {"odd bit depth", [](Bytes& b) { put_u16(b, 28, 7); }, "colour format"},
        {"pixels past the end", [](Bytes& b) { put_u32(b, 10, 0x7ffffff0u); }, "cut short"},
        {"huge palette", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 46, 0x40000000u); }, "palette"},
        {"30000 colour planes", [](Bytes& b) { put_u16(b, 26, 30000); },
         "its header gives 30000 colour planes, where a BMP picture always has 1"},
        {"colour masks Allegro cannot read", [](Bytes& b) { put_u16(b, 28, 32); put_u32(b, 30, 3); },
         "uses 32-bit colour masks (red 0x"},
        {"pixels inside the header", [](Bytes& b) { put_u32(b, 10, 40); }, "pixels would start at byte 40, inside its header"},
        {"palette running into the pixels", [](Bytes& b) { put_u16(b, 28, 8); put_u32(b, 46, 16); },
         "declares a palette of 16 colours, but its pixels start after 0"},
    };
    for (const Defect& defect : defects) {
        SCOPED_TRACE(defect.name);
        // Each defect starts from a fresh good file, so the reason found can come from that one
        // edit alone.
        Bytes bytes = saved_bmp(80, 60);
        defect.apply(bytes);
        const std::string reason = check_bmp_bytes(bytes.data(), bytes.size(), 80, 60);
        EXPECT_NE(reason.find(defect.says), std::string::npos) << "reason: " << reason;
        // The same opening that load_picture puts before a reason, since the width of the lines
        // depends on the whole sentence and not on the reason alone.
        expect_fits_message_box("The picture bmp/background.bmp " + reason);
    }
}

// The bits of a picture, top row first, as the colours 0xRRGGBB the game must show.
struct WildPicture {
    // Holds a file's description beside the colours expected from it. The expected list has one
    // entry per pixel, so it is indexed by y * WILD_WIDTH + x.
    const char* name;
    BmpFixture picture;
    std::vector<std::uint32_t> shown;
};

// Colours whose every channel is 0 or full, so that each depth holds them exactly.
const std::vector<std::uint32_t> eight_colours = {0x000000, 0xff0000, 0x00ff00, 0x0000ff,
                                                  0xffff00, 0xff00ff, 0x00ffff, 0xffffff};
// The eight colours packed as 5-6-5, in the same order as above, because entry i here is expected
// to show as entry i there. Yellow, 0xffff00, is red 0xf800 plus green 0x07e0, so 0xffe0.
const std::vector<std::uint32_t> eight_as_565 = {0x0000, 0xf800, 0x07e0, 0x001f, 0xffe0, 0xf81f, 0x07ff, 0xffff};
// The same order with five bits of green and the top bit unused: yellow is 0x7c00 plus 0x03e0, so
// 0x7fe0.
const std::vector<std::uint32_t> eight_as_555 = {0x0000, 0x7c00, 0x03e0, 0x001f, 0x7fe0, 0x7c1f, 0x03ff, 0x7fff};
const std::vector<std::uint32_t> masks_565 = {0xf800, 0x07e0, 0x001f};
const std::vector<std::uint32_t> masks_555 = {0x7c00, 0x03e0, 0x001f};
const std::vector<std::uint32_t> masks_888 = {0xff0000, 0x00ff00, 0x0000ff};
constexpr int WILD_WIDTH = 5;  // an odd width, so that rows are padded at every depth
// Fifteen pixels in all, enough to use each of the eight colours and to give sixteen_bit_levels
// one pixel per level.
constexpr int WILD_HEIGHT = 3;

BmpFixture wild(unsigned bits, const std::vector<std::uint32_t>& pixel_values)
{
    // Sets only size, depth and pixels; palette, masks, header kind and spare bytes keep
    // BmpFixture's defaults until a with_ function changes its copy.
    BmpFixture picture;
    picture.width = WILD_WIDTH;
    picture.height = WILD_HEIGHT;
    picture.bits = bits;
    picture.pixels = repeating_pixels(WILD_WIDTH, WILD_HEIGHT, pixel_values);
    return picture;
}

BmpFixture with_masks(BmpFixture picture, const std::vector<std::uint32_t>& masks, std::size_t palette_entries,
                      std::size_t spare_bytes)
{
    // Compression 3 means bit fields: the file states which bits hold red, green and blue.
    picture.compression = 3;
    picture.masks = masks;
    // The filler is none of the eight colours, so a reader that took palette bytes for pixels
    // would show wrong colours and be caught.
    picture.palette.assign(palette_entries, 0x336699);
    picture.colours_used = std::uint32_t(palette_entries);
    picture.spare_bytes = spare_bytes;
    return picture;
}

BmpFixture with_palette(BmpFixture picture, const std::vector<std::uint32_t>& palette, std::size_t spare_bytes = 0)
{
    picture.palette = palette;
    // The header declares just the entries that are there. With a palette of 4, a pixel of 200
    // points past the end and is expected to show black.
    picture.colours_used = std::uint32_t(palette.size());
    picture.spare_bytes = spare_bytes;
    return picture;
}

std::vector<std::uint32_t> wild_shown(const std::vector<std::uint32_t>& colours)
{
    // Lays colours out with the same call that wild uses for pixel values. The list must match
    // those values in length and order for each pixel to meet its own colour.
    return repeating_pixels(WILD_WIDTH, WILD_HEIGHT, colours);
}

std::vector<std::uint32_t> three_hundred_colours()
{
    std::vector<std::uint32_t> palette;
    // Entry i repeats colour i % 8, so pixel 100 shows colour 4, yellow. An 8-bit pixel cannot
    // reach entries 256 to 299, but they still move the start of the pixels.
    for (int i = 0; i < 300; i++)
        palette.push_back(eight_colours[i % 8]);
    return palette;
}

std::vector<std::uint32_t> sixteen_colours()
{
    std::vector<std::uint32_t> palette = eight_colours;
    // The second half is the first in reverse: entry 8 is white and entry 15 black. A reader that
    // dropped the top bit of a 4-bit index would therefore show wrong colours.
    palette.insert(palette.end(), eight_colours.rbegin(), eight_colours.rend());
    return palette;
}

// An OS/2 picture's palette has as many entries as its depth can index, 3 bytes each.
BmpFixture os2_with_spare_bytes()
{
    BmpFixture picture = with_palette(wild(8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
                                      sixteen_colours(), 100);
    picture.os2_header = true;
    // Done after with_palette so the palette fills all 256 entries, 768 bytes. The 240 added ones
    // are grey, which no pixel uses (the values stop at 15), so grey on the screen would mean a
    // misread index or palette.
    picture.palette.resize(256, 0x808080);
    return picture;
}

// Fifteen 16-bit pixels with levels from low to high in every colour (levels 3 and 4 of five bits show
// as 24 and 33, neither rounded nor cut), and the colours Allegro's own tables widen them to.
struct SixteenBitLevels {
    BmpFixture picture;
    std::vector<std::uint32_t> shown;
};

SixteenBitLevels sixteen_bit_levels(bool five_six_five)
{
    SixteenBitLevels levels;
    std::vector<std::uint32_t> stored;
    for (int i = 0; i < WILD_WIDTH * WILD_HEIGHT; i++) {
        // Red and green rise while blue falls, so exchanged channels show up. For i = 1 in 5-6-5
        // the levels are 3, 7 and 28, stored as 0x18fc; in 5-5-5 they are 3, 4 and 28, stored as
        // 0x0c9c.
        const int red = 2 * i + 1, green = five_six_five ? 4 * i + 3 : 2 * i + 2, blue = 30 - 2 * i;
        stored.push_back(std::uint32_t(red << (five_six_five ? 11 : 10) | green << 5 | blue));
        // Six-bit green has its own widening table; the five-bit table has just 32 entries and
        // green reaches 59 here.
        const int shown_green = five_six_five ? _rgb_scale_6[green] : _rgb_scale_5[green];
        levels.shown.push_back(std::uint32_t(_rgb_scale_5[red] << 16 | shown_green << 8 | _rgb_scale_5[blue]));
    }
    levels.picture = with_masks(wild(16, stored), five_six_five ? masks_565 : masks_555, 0, 0);
    return levels;
}
// Both constants must stay above wild_pictures, which copies them: within one source file such
// objects are initialised in the order they are written.
const SixteenBitLevels levels_565 = sixteen_bit_levels(true);
const SixteenBitLevels levels_555 = sixteen_bit_levels(false);

// Pictures as other programs write them, at every depth the game reads: each is read from where
// its header says its pixels start, and palette entries the file lacks are black.
const std::vector<WildPicture> wild_pictures = {
    {"1-bit", with_palette(wild(1, {0, 1, 1}), {0xff0000, 0x00ffff}), wild_shown({0xff0000, 0x00ffff, 0x00ffff})},
    {"4-bit", with_palette(wild(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), sixteen_colours()),
     wild_shown(sixteen_colours())},
    {"8-bit using colours beyond its palette of 4", with_palette(wild(8, {0, 1, 2, 3, 4, 200, 255}),
                                                                 {eight_colours.begin(), eight_colours.begin() + 4}),
     wild_shown({0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0x000000, 0x000000, 0x000000})},
    {"8-bit with spare bytes after its 2 colours", with_palette(wild(8, {0, 1, 2, 3}), {0xff0000, 0x00ff00}, 100),
     wild_shown({0xff0000, 0x00ff00, 0x000000, 0x000000})},
    {"8-bit with a palette of 300 colours", with_palette(wild(8, {7, 100, 255, 3}), three_hundred_colours()),
     wild_shown({0xffffff, 0xffff00, 0xffffff, 0x0000ff})},
    {"8-bit with an OS/2 header and spare bytes after its palette", os2_with_spare_bytes(), wild_shown(sixteen_colours())},
    {"16-bit 5-6-5 with a palette between its masks and pixels", with_masks(wild(16, eight_as_565), masks_565, 256, 0),
     wild_shown(eight_colours)},
    {"16-bit 5-5-5 with 100 spare bytes after its masks", with_masks(wild(16, eight_as_555), masks_555, 0, 100),
     wild_shown(eight_colours)},
    {"16-bit 5-6-5 at fifteen levels of each colour", levels_565.picture, levels_565.shown},
    {"16-bit 5-5-5 at fifteen levels of each colour", levels_555.picture, levels_555.shown},
    {"16-bit plain", wild(16, eight_as_555), wild_shown(eight_colours)},
    {"24-bit with a palette before its pixels", with_palette(wild(24, eight_colours), sixteen_colours()),
     wild_shown(eight_colours)},
    {"32-bit plain", wild(32, eight_colours), wild_shown(eight_colours)},
    {"32-bit bit fields with 100 spare bytes after its masks", with_masks(wild(32, eight_colours), masks_888, 0, 100),
     wild_shown(eight_colours)},
};

TEST_F(BmpCheck, PicturesFromOtherProgramsAreShownAsTheirHeadersSay)
{
    for (const WildPicture& wild_picture : wild_pictures) {
        SCOPED_TRACE(wild_picture.name);
        const Bytes bytes = bmp_bytes(wild_picture.picture);
        // The smallest size asked for is 1x1, because these pictures are 5x3 and would otherwise
        // be refused as too small.
        const std::string reason = check_bmp_bytes(bytes.data(), bytes.size(), 1, 1);
        EXPECT_EQ(reason, "");
        // A refused file must not reach load_as_start_up, which would end the whole test program
        // and lose the remaining pictures.
        if (!reason.empty())
            continue;
        const std::string path = write("wild.bmp", bytes);
        BITMAP* loaded = load_as_start_up({path.c_str(), 1, 1});
        ASSERT_EQ(loaded->w, WILD_WIDTH);
        ASSERT_EQ(loaded->h, WILD_HEIGHT);
        // Wrong pixels are counted so that a bad picture gives one failure and not up to fifteen.
        int wrong = 0;
        for (int y = 0; y < WILD_HEIGHT; y++)
            for (int x = 0; x < WILD_WIDTH; x++) {
                const std::uint32_t colour = wild_picture.shown[std::size_t(y) * WILD_WIDTH + x];
                // The mask drops the top byte of a 32-bit pixel, which is not part of its colour,
                // before comparing red, green and blue.
                wrong += (getpixel(loaded, x, y) & 0xffffff) != makecol(colour >> 16, (colour >> 8) & 255, colour & 255);
            }
        EXPECT_EQ(wrong, 0) << "pixels shown in the wrong colour";
        destroy_bitmap(loaded);
    }
}

// The message box shows every line whole: none longer than MESSAGE_LINE_WIDTH, and the
// ImageMagick command, where there is one, on a line of its own.
void expect_fits_message_box(const std::string& message)
{
    std::istringstream lines(message_box_text(message));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), MESSAGE_LINE_WIDTH) << "line: " << line;
        // The whole line is compared, so text before or after the command, or a command broken
        // over two lines, fails the test.
        if (line.find("convert ") != std::string::npos) {
            EXPECT_EQ(line, "  convert picture.png -type TrueColor BMP3:picture.bmp");
        }
    }
}

TEST(MessageBoxText, BreaksAtClausesMarkedLinesAndBetweenWords)
{
    struct Case {
        std::string message, text;
    };
    // The cases with this word need it to be longer than a line, and what is left of it, with its
    // indent or with \" here\", to fit on the next one. That holds while MESSAGE_LINE_WIDTH is
    // from 43 to 79.
    const std::string long_word(80, 'x');
    // The two cases of a's test the edge: width - 2 letters plus \" bb\" is one character too
    // long, so bb moves down, while width - 3 letters plus \" bb\" fills the line exactly and
    // stays. A piece cut from an indented line keeps the indent, which leaves width - 2 places for
    // letters.
    const std::vector<Case> cases = {
        {"short", "short"},
        {"what is wrong; what to do", "what is wrong;\nwhat to do"},
        {"do this:\n  command line here", "do this:\n  command line here"},
        {std::string(MESSAGE_LINE_WIDTH - 2, 'a') + " bb cc", std::string(MESSAGE_LINE_WIDTH - 2, 'a') + "\nbb cc"},
        {"in " + long_word + " here", "in\n" + std::string(MESSAGE_LINE_WIDTH, 'x') + "\n" +
                                           std::string(80 - MESSAGE_LINE_WIDTH, 'x') + " here"},
        {std::string(MESSAGE_LINE_WIDTH - 3, 'a') + " bb cc", std::string(MESSAGE_LINE_WIDTH - 3, 'a') + " bb\ncc"},
        {"do this:\n  " + long_word, "do this:\n  " + std::string(MESSAGE_LINE_WIDTH - 2, 'x') + "\n  " +
                                          std::string(80 - (MESSAGE_LINE_WIDTH - 2), 'x')},
    };
    for (const Case& each : cases)
        EXPECT_EQ(message_box_text(each.message), each.text) << each.message;
}

// The pixel limit is exact: a picture of exactly that many pixels is read, one more row is refused.
TEST_F(BmpCheck, PicturesUpToThePixelLimitAreAccepted)
{
    struct Size {
        int width, height;
        bool accepted;
    };
    // 2000000x1 shows that the area is limited and not a single side. The refused sizes are
    // 2001600 and 2020000 pixels.
    for (const Size& size : {Size{1600, 1250, true}, Size{2000000, 1, true}, Size{1600, 1251, false},
                             Size{20000, 101, false}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Ties the table to BMP_MAX_PIXELS: if the limit changes, this stops the test before the
        // messages are compared. The product is taken in 64 bits so that it cannot overflow.
        ASSERT_EQ(std::int64_t(size.width) * size.height <= BMP_MAX_PIXELS, size.accepted);
        // Eight bits per pixel keep each file near 2 MB, a third of what 24 bits would take.
        const std::string path = write("large.bmp", saved_bmp(size.width, size.height, 8));
        // The least height is 1 here, or the 2000000x1 picture would be refused as too small.
        const std::string reason = check_bmp_file(path.c_str(), 80, 1);
        if (size.accepted)
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find("too large: a picture of the game may have at most 2000000 pixels"),
                      std::string::npos) << reason;
    }
}

// In the child: the file is unreadable for the user running the game (root gives up its rights).
[[noreturn]] void check_as_ordinary_user(const std::string& path)
{
    // Root can read a file whatever its mode, so its rights have to go first. The group changes
    // before the user, because without root's user id the process may no longer change its group.
    // If either step fails, exit code 2 fails the test, which expects 0.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        std::_Exit(2);
    // A death test matches its pattern against the child's stderr, so the reason is printed there.
    std::fprintf(stderr, "%s\n", check_bmp_file(path.c_str(), 80, 60).c_str());
    // _Exit skips the exit handlers. A forked child inherits the list in remove_at_exit and would
    // otherwise delete the folder its parent is still using.
    std::_Exit(0);
}

TEST_F(BmpCheck, MissingUnreadableAndOddFilesAreReported)
{
    EXPECT_EQ(check_bmp_file((folder + "/nothing.bmp").c_str(), 80, 60), "is missing");
    EXPECT_EQ(check_bmp_file(folder.c_str(), 80, 60), "is not a regular file; it must be a BMP picture file");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a check
    // that opened the path before looking at its type would hang.
    const std::string fifo = folder + "/fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(check_bmp_file(fifo.c_str(), 80, 60), "is not a regular file; it must be a BMP picture file");

    // A relative path that is missing names the folder the game looked in.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string relative = check_bmp_file("bmp/intro.bmp", 80, 60);
    // The current folder belongs to the whole process, so it is put back before the result is
    // compared; other tests use paths relative to it.
    std::filesystem::current_path(was);
    EXPECT_EQ(relative, "is missing in " + std::filesystem::path(folder).string() +
                            "; the game runs from its data folder: start it with the tapsprint command");

    const std::string locked = write("locked.bmp", saved_bmp(80, 60));
    // mkdtemp gives access to the owner alone. Opening the folder to others lets the child reach
    // the file, so that the refusal comes from the file's own mode.
    chmod(folder.c_str(), 0755);
    chmod(locked.c_str(), 0);
    EXPECT_EXIT(check_as_ordinary_user(locked), ::testing::ExitedWithCode(0),
                "^cannot be opened: permission denied\n$");
}

TEST_F(BmpCheck, LoadPictureEndsTheProgramNamingTheFile)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Bytes bytes = saved_bmp(80, 60);
    put_u32(bytes, 22, 0x80000001u);
    const std::string broken = write("broken.bmp", bytes);
    const PictureFile broken_file = {broken.c_str(), 80, 60};
    // In the threadsafe style the child runs this test again from its start, SetUp included, and
    // so has a folder with another name. The pattern therefore leaves the folder open with .* and
    // names just the file.
    EXPECT_EXIT(load_as_start_up(broken_file), ::testing::ExitedWithCode(1),
                "The picture .*broken.bmp is stored top-down.*ImageMagick: convert picture.png -type TrueColor "
                "BMP3:picture.bmp\n$");
    const std::string missing = folder + "/missing.bmp";
    const PictureFile missing_file = {missing.c_str(), 80, 60};
    EXPECT_EXIT(load_as_start_up(missing_file), ::testing::ExitedWithCode(1), "missing.bmp is missing");
    const std::string fine = write("fine.bmp", saved_bmp(80, 60));
    const PictureFile fine_file = {fine.c_str(), 80, 60};
    BITMAP* loaded = load_as_start_up(fine_file);
    ASSERT_NE(loaded, nullptr);
    // The file itself is 24-bit; Allegro converts it to the current colour depth while loading.
    EXPECT_EQ(bitmap_color_depth(loaded), 32);
    destroy_bitmap(loaded);
}

// The catalogue only reports: a picture it cannot load gives nullptr and the whole sentence, and the
// program goes on; the pictures loaded before the first missing one stay loaded.
TEST_F(BmpCheck, TheCatalogueReportsAPictureItCannotLoadAndEndsNothing)
{
    std::string problem;
    const std::string missing = folder + "/missing.bmp";
    EXPECT_EQ(load_picture({missing.c_str(), 80, 60}, problem), nullptr);
    EXPECT_EQ(problem, "The picture " + missing + " is missing.");

    std::filesystem::create_directory(folder + "/bmp");
    // The source path is relative, so the copy has to happen before the current folder changes,
    // and the tests must be started where bmp/intro.bmp exists; otherwise copy_file throws.
    std::filesystem::copy_file("bmp/intro.bmp", folder + "/bmp/intro.bmp");
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // Cleared first, so that a value found at the end can only have been set by the load_pictures
    // call below.
    intro_image = nullptr;
    problem = load_pictures();
    std::filesystem::current_path(was);
    EXPECT_EQ(problem, "The picture bmp/title.bmp is missing in " + std::filesystem::path(folder).string() +
                           "; the game runs from its data folder: start it with the tapsprint command.");
    EXPECT_NE(intro_image, nullptr);
}

// A refusal that ends with the command to type gets no full stop after it; every other one does.
TEST_F(BmpCheck, LoadPictureEndsASentenceWithAFullStopButNeverACommand)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // ending is a regular expression matched against the child's stderr. Finishing it with a
    // newline and $ ties it to the very end of the output, so a missing or extra full stop is
    // noticed.
    struct Case {
        const char* name;
        void (*spoil)(Bytes&);
        const char* ending;
    };
    const Case cases[] = {
        {"stored top-down", [](Bytes& b) { put_u32(b, 22, std::uint32_t(-60)); }, "BMP3:picture\\.bmp\n$"},
        {"two colour planes", [](Bytes& b) { put_u16(b, 26, 2); }, "always has 1; .*BMP3:picture\\.bmp\n$"},
        {"pixels inside the header", [](Bytes& b) { put_u32(b, 10, 40); }, "BMP3:picture\\.bmp\n$"},
        {"too small", [](Bytes& b) { put_u32(b, 18, 40); }, "needs at least 80x60\\.\n$"},
        {"not a BMP", [](Bytes& b) { b[0] = 'X'; }, "must be a Windows BMP file\\.\n$"},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }, "pixels need [0-9]+\\.\n$"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh copy for each case. The threadsafe child repeats this loop up to its own case,
        // so the spoiling must give the same bytes each time it is run.
        Bytes bytes = saved_bmp(80, 60);
        each.spoil(bytes);
        const std::string path = write("spoilt.bmp", bytes);
        const PictureFile file = {path.c_str(), 80, 60};
        EXPECT_EXIT(load_as_start_up(file), ::testing::ExitedWithCode(1), each.ending);
    }
}

}  // namespace
