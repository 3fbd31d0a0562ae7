// Tests of the generated pictures (sizes, sprite frames, title layout), of cutting the sprite sheet, and of the pixel-map parser.
#include "headless.h"
#include "picture_checks.h"
#include "pictures/pictures.h"

#include "pictures_pixmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Lets BitmapPtr free its picture with destroy_bitmap, since an Allegro bitmap must not be freed
// with delete.
struct BitmapDeleter {
    void operator()(BITMAP* bitmap) const { destroy_bitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// Returns null when the file does not load, so each caller asserts on the result before using it.
// Allegro has to be started before load_bitmap, and the start call runs again for each picture.
BitmapPtr load_generated(const char* path)
{
    start_headless_allegro();
    return BitmapPtr(load_bitmap(path, nullptr));
}

struct PictureSize {
    const char* path;
    // Equal minimum and maximum widths demand an exact size. Only the background may vary, from
    // 545 to 1000 pixels.
    int min_width;
    int max_width;
    int height;
};

const PictureSize picture_sizes[] = {
    {"bmp/intro.bmp", 80, 80, 60},
    {"bmp/title.bmp", 80, 80, 60},
    {"bmp/background.bmp", 545, 1000, 60},
    {"bmp/spritesheet.bmp", 70, 70, 34},
};

TEST(Pictures, EachLoadsWithTheSizeTheGameCutsFrom)
{
    for (const PictureSize& size : picture_sizes) {
        BitmapPtr picture = load_generated(size.path);
        ASSERT_NE(picture, nullptr) << size.path << " does not load";
        EXPECT_GE(picture->w, size.min_width) << size.path;
        EXPECT_LE(picture->w, size.max_width) << size.path;
        EXPECT_EQ(picture->h, size.height) << size.path;
    }
}

// A sprite family in the sheet: frame i lies at (x + i * width, y).
struct SheetFamily {
    const char* name;
    int x;
    int y;
    int width;
    int height;
    int count;
};

// The frames must stay inside the 70 by 34 sheet: ten walk frames of 7 fill its width, and the
// finish marker's rows 26 to 33 reach its last row. Allegro's getpixel gives -1 outside a bitmap,
// which would count as a visible pixel.
const SheetFamily sheet_families[] = {
    {"walk", 0, 0, 7, 10, 10},
    {"run", 0, 10, 7, 10, 9},
    {"companion", 0, 20, 5, 6, 6},
    {"finish marker", 0, 26, 4, 8, 1},
};

TEST(Pictures, EverySpriteFrameHasVisibleAndTransparentPixels)
{
    BitmapPtr sheet = load_generated("bmp/spritesheet.bmp");
    ASSERT_NE(sheet, nullptr);
    // The mask value depends on the colour depth, so it is taken from the loaded sheet itself.
    int mask = bitmap_mask_color(sheet.get());
    for (const SheetFamily& family : sheet_families) {
        for (int i = 0; i < family.count; ++i) {
            int transparent = 0;
            int visible = 0;
            for (int y = family.y; y < family.y + family.height; ++y)
                for (int x = family.x + i * family.width; x < family.x + (i + 1) * family.width; ++x)
                    (getpixel(sheet.get(), x, y) == mask ? transparent : visible) += 1;
            EXPECT_GT(visible, 0) << family.name << " frame " << i << " is empty";
            EXPECT_GT(transparent, 0) << family.name << " frame " << i << " has no transparent pixel";
        }
    }
}

// Draws each entry into a reference bitmap at the expected place and uses its lit pixels as a
// stencil: under these, the title must show one single colour that differs from the background.
TEST(Pictures, TitleMenuEntriesSitWhereTheGameExpectsThem)
{
    BitmapPtr title = load_generated("bmp/title.bmp");
    ASSERT_NE(title, nullptr);
    struct Entry {
        const char* text;
        int y;
    };
    for (Entry entry : {Entry{"RUN", 18}, Entry{"HELP", 27}}) {
        BitmapPtr reference(make_filled_bitmap(80, 60, makecol(0, 0, 0)));
        // Background -1 leaves the black around the letters untouched, so any pixel that is not
        // black belongs to a letter.
        textout_ex(reference.get(), font, entry.text, 30, entry.y, makecol(255, 255, 255), -1);
        // -1 means no letter pixel seen yet. The first one sets the colour that the others must
        // match, and a value still at -1 after the loops means the reference held no letters.
        int text_colour = -1;
        for (int y = entry.y; y < entry.y + 8; ++y) {
            // Taken afresh on each row, so the background may change from row to row but not
            // within x 20 to 28, left of the text at x 30.
            int calm = getpixel(title.get(), 20, y);
            for (int x = 20; x <= 28; ++x)
                EXPECT_EQ(getpixel(title.get(), x, y), calm) << "marker area not plain at " << x << "," << y;
            for (int x = 30; x < 30 + 8 * static_cast<int>(std::string(entry.text).size()); ++x) {
                if (getpixel(reference.get(), x, y) == makecol(0, 0, 0))
                    continue;
                if (text_colour == -1)
                    text_colour = getpixel(title.get(), x, y);
                EXPECT_EQ(getpixel(title.get(), x, y), text_colour) << entry.text << " pixel at " << x << "," << y;
                EXPECT_NE(text_colour, calm) << entry.text << " does not stand out at " << x << "," << y;
            }
        }
        EXPECT_NE(text_colour, -1) << entry.text;
    }
}

// Writes text to a file in this process's own temporary folder and returns its path.
std::string write_fixture(const std::string& name, const std::string& text)
{
    // The process id keeps test processes running at the same time out of each other's files.
    // remove_fixtures builds the same name, so the two must change together.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pictures_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / name).string();
    // The temporary stream closes at the end of this statement, so the text is fully written
    // before the parser opens the file.
    std::ofstream(path) << text;
    return path;
}

void remove_fixtures()
{
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("pictures_test_" + std::to_string(getpid())));
}

const char* const good_header =
    "# a fixture\n"
    "size 3x2\n"
    "legend . = transparent\n"
    "legend K = 20,30,40   dark\n";

TEST(PicturePixelMaps, AWellFormedMapGivesItsFramesAndColours)
{
    std::string path = write_fixture("good.txt", std::string(good_header) + "frame 0\n.K.\nKK.\nframe 1\n...\n..K\n");
    PixelMap map;
    std::string error;
    ASSERT_TRUE(read_pixel_map(path, map, error)) << error;
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.height, 2);
    ASSERT_EQ(map.frames.size(), 2u);
    const PixelFrame* second = find_frame(map, "1");
    ASSERT_NE(second, nullptr);
    // Pixels are stored row by row, 3 times 2 making 6. Index 5 is row 1, column 2: the K of
    // "..K", whose blue is 40.
    ASSERT_EQ(second->pixels.size(), 6u);
    EXPECT_TRUE(second->pixels[0].transparent);
    EXPECT_FALSE(second->pixels[5].transparent);
    EXPECT_EQ(second->pixels[5].colour.b, 40);
    remove_fixtures();
}

struct BadMap {
    const char* body;       // follows good_header, which is four lines long
    const char* expected;   // part of the error message after the file name
};

const BadMap bad_maps[] = {
    {"frame 0\n.K.\nKK\n", ":7: row has 2 pixels, expected 3"},
    {"frame 0\n.K.\nKQ.\n", ":7: pixel character 'Q' in column 2 is not in the legend"},
    {"frame 0\n.K.\n", ":7: frame '0' has 1 rows, expected 2"},
    {"legend M = 255,0,255\n", ":5: 255,0,255 is the mask colour"},
    {"legend Z = 20,300,40\n", ":5: colour '20,300,40' is not"},
    {"..K\n", ":5: pixel row '..K' comes before any 'frame' line"},
};

TEST(PicturePixelMaps, AMalformedMapIsRejectedWithFileAndLine)
{
    for (const BadMap& bad : bad_maps) {
        std::string path = write_fixture("bad.txt", std::string(good_header) + bad.body);
        PixelMap map;
        std::string error;
        EXPECT_FALSE(read_pixel_map(path, map, error)) << bad.body;
        // Searching for the path joined to the expected text also checks that the line number
        // directly follows the file name.
        EXPECT_NE(error.find(path + bad.expected), std::string::npos) << "got: " << error;
    }
    remove_fixtures();
}

TEST(PicturePixelMaps, AMissingFileIsReported)
{
    PixelMap map;
    std::string error;
    EXPECT_FALSE(read_pixel_map("no/such/map.txt", map, error));
    EXPECT_NE(error.find("no/such/map.txt"), std::string::npos) << error;
}

class SpriteSheet : public HeadlessTest {};

struct SpriteRegion {
    const char* name;
    // Points at the game's own pointers rather than at bitmaps, so a lone sprite such as
    // finish_marker fits by its address with index 0.
    BITMAP* const* frames;
    int index;
    int sheet_x;
    int sheet_y;
    int width;
    int height;
};

TEST_F(SpriteSheet, SpritesAreCutFromTheirSheetRegions)
{
    BITMAP* sheet = create_bitmap(80, 40);
    // Blue flips between neighbouring pixels, so a cut that is off by one column or row shows up.
    // Red peaks at 237 and green at 234, within the range of a colour component.
    for (int y = 0; y < sheet->h; y++)
        for (int x = 0; x < sheet->w; x++)
            putpixel(sheet, x, y, makecol(x * 3, y * 6, (x + y) % 2 ? 255 : 0));
    ASSERT_EQ(load_sprites_from(sheet), "");
    // The first and last frame of each family pin both its origin and its step: walk 9 starts at 9
    // times 7, x 63, and companion 5 at 5 times 5, x 25.
    const std::vector<SpriteRegion> regions = {
        {"walk 0", walk_frames, 0, 0, 0, 7, 10},       {"walk 9", walk_frames, 9, 63, 0, 7, 10},
        {"run 0", run_frames, 0, 0, 10, 7, 10},        {"run 8", run_frames, 8, 56, 10, 7, 10},
        {"companion 0", companion_frames, 0, 0, 20, 5, 6}, {"companion 5", companion_frames, 5, 25, 20, 5, 6},
        {"finish marker", &finish_marker, 0, 0, 26, 4, 8},
    };
    for (const SpriteRegion& r : regions) {
        SCOPED_TRACE(r.name);
        BITMAP* frame = r.frames[r.index];
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->w, r.width);
        EXPECT_EQ(frame->h, r.height);
        // Counted and checked once, so a wrong cut gives one failure per sprite instead of one per
        // pixel.
        int mismatches = 0;
        for (int y = 0; y < r.height; y++)
            for (int x = 0; x < r.width; x++)
                if (getpixel(frame, x, y) != getpixel(sheet, r.sheet_x + x, r.sheet_y + y))
                    mismatches++;
        EXPECT_EQ(mismatches, 0);
    }
    // The test owns the sheet and frees it only now, because the comparisons above still read it.
    destroy_bitmap(sheet);
}

}  // namespace
