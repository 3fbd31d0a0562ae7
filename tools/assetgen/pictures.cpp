// The picture generator: reads the pixel maps under assets/art/ and writes the game's four BMPs.
#include "assetgen.h"
#include "pictures_draw.h"

#include "formats/data_files.h"
#include "formats/layout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// One sprite family of the sheet: its source file and where the game cuts its frames.
struct SheetSource {
    const char* file;
    SheetFamily family;
};

// Each entry is drawn at its own family.top, and a failure in one stops the whole sheet.
const SheetSource sheet_sources[] = {
    {"runner_walk.txt", SHEET_WALK},
    {"runner_run.txt", SHEET_RUN},
    {"starter.txt", SHEET_COMPANION},
    {"finish_marker.txt", SHEET_FINISH_MARKER},
};

// Prints the reason itself, so callers only need to return false.
bool load_map(const std::string& assets_dir, const std::string& file, PixelMap& map)
{
    std::string error;
    if (read_pixel_map(assets_dir + "/art/" + file, map, error))
        return true;
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return false;
}

// A sprite must show something and must let something through.
bool check_sprite_frame(const PixelMap& map, const PixelFrame& frame)
{
    int transparent = 0;
    for (const Pixel& pixel : frame.pixels)
        transparent += pixel.transparent ? 1 : 0;
    if (transparent > 0 && transparent < static_cast<int>(frame.pixels.size()))
        return true;
    std::fprintf(stderr, "assetgen: %s: frame '%s' is %s; a sprite needs both transparent and visible pixels\n",
                 map.source.c_str(), frame.name.c_str(), transparent == 0 ? "fully opaque" : "empty");
    return false;
}

// Checks and draws frame by frame, so a failure can leave the sheet partly drawn;
// draw_sprite_sheet then discards it.
bool add_family(BITMAP* sheet, const std::string& assets_dir, const SheetSource& source)
{
    const SheetFamily& family = source.family;
    PixelMap map;
    if (!load_map(assets_dir, source.file, map))
        return false;
    if (map.width != family.width || map.height != family.height) {
        std::fprintf(stderr, "assetgen: %s: frames are %dx%d, the sprite sheet needs %dx%d\n", map.source.c_str(),
                     map.width, map.height, family.width, family.height);
        return false;
    }
    // Frames are looked up by name, "0" to count - 1, so their order in the file doesn't matter
    // and extra frames are ignored.
    for (int i = 0; i < family.count; ++i) {
        const PixelFrame* frame = find_frame(map, std::to_string(i));
        if (frame == nullptr) {
            std::fprintf(stderr, "assetgen: %s: frame '%d' is missing (frames 0 to %d are needed)\n",
                         map.source.c_str(), i, family.count - 1);
            return false;
        }
        if (!check_sprite_frame(map, *frame))
            return false;
        // Frames sit side by side without gaps: at a width of 32, frame 3 would start at x = 96.
        draw_frame(sheet, *frame, map.width, i * family.width, family.top);
    }
    return true;
}

BITMAP* draw_sprite_sheet(const std::string& assets_dir)
{
    BITMAP* sheet = create_bitmap(SHEET_WIDTH, SHEET_HEIGHT);
    // Magenta is the mask colour. draw_frame paints only opaque pixels, so whatever it leaves
    // untouched stays transparent in the game.
    clear_to_color(sheet, colour_of({255, 0, 255}));
    for (const SheetSource& source : sheet_sources) {
        if (!add_family(sheet, assets_dir, source)) {
            destroy_bitmap(sheet);
            return nullptr;
        }
    }
    return sheet;
}

// Takes ownership of picture and destroys it whether or not saving works. A null picture counts as
// failure, so a draw function's result can be passed straight in.
bool save_picture(BITMAP* picture, const std::string& path)
{
    if (picture == nullptr)
        return false;
    bool saved = save_bmp(path.c_str(), picture, nullptr) == 0;
    destroy_bitmap(picture);
    if (!saved)
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return saved;
}

bool start_allegro()
{
    // SYSTEM_NONE needs no display, which is enough for memory bitmaps. The system_driver test
    // skips installation when Allegro is already running.
    if (system_driver == nullptr && install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "assetgen: Allegro could not start: %s\n", allegro_error);
        return false;
    }
    // Must come before any create_bitmap or colour_of call, as both depend on the current colour
    // depth.
    set_color_depth(32);
    return true;
}

}  // namespace

bool make_pictures(const std::string& assets_dir, const std::string& out_dir)
{
    if (!start_allegro())
        return false;
    std::string bmp_dir = out_dir + "/bmp";
    // mkdir creates one level at a time, so the parent comes first. The results are ignored
    // because the directories may already exist.
    mkdir(out_dir.c_str(), 0755);
    mkdir(bmp_dir.c_str(), 0755);

    // Loaded before anything is drawn, so an unreadable map here stops the run with no picture
    // written.
    ArtMaps maps;
    if (!load_map(assets_dir, "runner_run.txt", maps.runner_run) || !load_map(assets_dir, "digits.txt", maps.digits) ||
        !load_map(assets_dir, "letters.txt", maps.letters))
        return false;

    // After the first failure, && skips drawing the remaining pictures; those already saved stay
    // on disk.
    bool ok = save_picture(draw_sprite_sheet(assets_dir), out_dir + "/" + SPRITE_SHEET_PATH);
    ok = ok && save_picture(draw_background(maps), out_dir + "/" + BACKGROUND_PICTURE_PATH);
    ok = ok && save_picture(draw_intro(maps), out_dir + "/" + INTRO_PICTURE_PATH);
    ok = ok && save_picture(draw_title(maps), out_dir + "/" + TITLE_PICTURE_PATH);
    return ok;
}
