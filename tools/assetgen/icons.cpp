// The icon generator: the runner from the sprite sheet on a rounded track scene, as an SVG and as PNGs.
#include "assetgen.h"

#include "formats/data_files.h"
#include "formats/layout.h"

#include <allegro.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The icon is a grid of GRID x GRID cells; every cell is one colour.
constexpr int GRID = 16;
constexpr double CORNER_RADIUS = 3.0;  // in cells
const int png_sizes[] = {16, 32, 48, 64, 128, 256};
// The window's own icon (_NET_WM_ICON), compiled into the game: the sizes window lists and docks ask for.
const int window_icon_sizes[] = {16, 32, 48, 64};
// The web page's: its favicon, the touch icon phones put on the home screen, the manifest's two.
const int web_png_sizes[] = {32, 180, 192, 512};

// Where the runner comes from in the sprite sheet, and where it stands on the grid.
constexpr int RUN_FRAME = 1;                         // the first frame of the run cycle
constexpr int FRAME_WIDTH = SHEET_RUN.width;
constexpr int FRAME_HEIGHT = SHEET_RUN.height;
constexpr int RUN_ROW_TOP = SHEET_RUN.top;
constexpr int RUNNER_LEFT = 4;
constexpr int RUNNER_TOP = 3;

constexpr int TRACK_TOP = 11;  // rows from here down are the track
constexpr int LANE_ROW = 14;   // a white lane line across the track

struct Colour {
    int r;
    int g;
    int b;
};
using Grid = std::array<std::array<Colour, GRID>, GRID>;
using Mask = std::array<std::array<bool, GRID>, GRID>;  // true where the runner is

Colour blend(Colour from, Colour to, double amount)
{
    return {from.r + static_cast<int>((to.r - from.r) * amount), from.g + static_cast<int>((to.g - from.g) * amount),
            from.b + static_cast<int>((to.b - from.b) * amount)};
}

// The scene behind the runner: a sky that lightens towards the horizon, then a red track with a lane line.
void paint_scene(Grid& grid)
{
    const Colour sky_top{72, 130, 220};
    const Colour sky_low{168, 210, 246};
    const Colour track{184, 78, 56};
    const Colour lane{236, 232, 226};
    for (int y = 0; y < GRID; y++) {
        Colour colour = y >= TRACK_TOP ? track : blend(sky_top, sky_low, static_cast<double>(y) / (TRACK_TOP - 1));
        if (y == LANE_ROW)
            colour = lane;
        grid[y].fill(colour);
    }
}

// Copies the runner's opaque pixels from the sprite sheet onto the grid; marks them in opaque.
bool paint_runner(const std::string& sheet_path, Grid& grid, Mask& opaque)
{
    BITMAP* sheet = load_bitmap(sheet_path.c_str(), nullptr);
    if (!sheet) {
        std::fprintf(stderr, "assetgen: cannot read %s for the icon\n", sheet_path.c_str());
        return false;
    }
    bool fits = sheet->w >= FRAME_WIDTH * (RUN_FRAME + 1) && sheet->h >= RUN_ROW_TOP + FRAME_HEIGHT;
    int painted = 0;
    for (int y = 0; fits && y < FRAME_HEIGHT; y++) {
        for (int x = 0; x < FRAME_WIDTH; x++) {
            int pixel = getpixel(sheet, FRAME_WIDTH * RUN_FRAME + x, RUN_ROW_TOP + y);
            Colour colour{getr(pixel), getg(pixel), getb(pixel)};
            if (colour.r == 255 && colour.g == 0 && colour.b == 255)
                continue;
            grid[RUNNER_TOP + y][RUNNER_LEFT + x] = colour;
            opaque[RUNNER_TOP + y][RUNNER_LEFT + x] = true;
            painted++;
        }
    }
    destroy_bitmap(sheet);
    if (!fits || painted == 0) {
        std::fprintf(stderr, "assetgen: %s has no runner frame %d to make the icon from\n", sheet_path.c_str(),
                     RUN_FRAME);
        return false;
    }
    return true;
}

std::string hex(Colour colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

// The scalable icon: a rounded square filled with the scene's rows as a gradient of hard stops,
// and the runner on top as one crisp rect per pixel.
std::string make_svg(const Grid& grid, const Mask& opaque)
{
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " << GRID << ' '
        << GRID << "\">\n"
        << "  <title>Tap Sprint</title>\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"scene\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n";
    for (int y = 0; y < GRID; y++)
        for (int edge = y; edge <= y + 1; edge++)
            svg << "      <stop offset=\"" << static_cast<double>(edge) / GRID << "\" stop-color=\"" << hex(grid[y][0])
                << "\"/>\n";
    svg << "    </linearGradient>\n"
        << "  </defs>\n"
        << "  <rect width=\"" << GRID << "\" height=\"" << GRID << "\" rx=\"" << CORNER_RADIUS
        << "\" fill=\"url(#scene)\"/>\n"
        << "  <g shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < GRID; y++)
        for (int x = 0; x < GRID; x++)
            if (opaque[y][x])
                svg << "    <rect x=\"" << x << "\" y=\"" << y << "\" width=\"1\" height=\"1\" fill=\""
                    << hex(grid[y][x]) << "\"/>\n";
    svg << "  </g>\n</svg>\n";
    return svg.str();
}

// How much of the pixel at (px, py) of a size x size picture lies inside the rounded square, 0 to 255.
int coverage(int px, int py, int size)
{
    constexpr int SAMPLES = 4;
    const double cell = static_cast<double>(size) / GRID;
    const double radius = CORNER_RADIUS * cell;
    int inside = 0;
    for (int sy = 0; sy < SAMPLES; sy++) {
        for (int sx = 0; sx < SAMPLES; sx++) {
            double x = px + (sx + 0.5) / SAMPLES;
            double y = py + (sy + 0.5) / SAMPLES;
            double dx = x < radius ? radius - x : (x > size - radius ? x - (size - radius) : 0.0);
            double dy = y < radius ? radius - y : (y > size - radius ? y - (size - radius) : 0.0);
            inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
        }
    }
    return inside * 255 / (SAMPLES * SAMPLES);
}

// The grid at size x size pixels, as 8-bit red, green, blue and alpha.
std::vector<std::uint8_t> rgba_pixels(const Grid& grid, int size)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const Colour& colour = grid[y * GRID / size][x * GRID / size];
            std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(colour.r);
            pixel[1] = static_cast<std::uint8_t>(colour.g);
            pixel[2] = static_cast<std::uint8_t>(colour.b);
            pixel[3] = static_cast<std::uint8_t>(coverage(x, y, size));
        }
    }
    return pixels;
}

// The window icon as C++ initialisers of a _NET_WM_ICON property: for each size its width, its
// height, then its pixels as 0xAARRGGBB, row by row.
std::string make_window_icon(const Grid& grid)
{
    std::ostringstream text;
    text << "// Generated by assetgen from the sprite sheet: the window's icon, sizes "
         << "16, 32, 48 and 64, as _NET_WM_ICON values.\n";
    for (int size : window_icon_sizes) {
        const std::vector<std::uint8_t> pixels = rgba_pixels(grid, size);
        text << size << ", " << size << ",\n";
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            char value[16];
            std::snprintf(value, sizeof value, "0x%02x%02x%02x%02x,", pixels[i + 3], pixels[i], pixels[i + 1],
                          pixels[i + 2]);
            text << value << ((i / 4 + 1) % static_cast<std::size_t>(size) == 0 ? "\n" : " ");
        }
    }
    return text.str();
}

std::string encode_png(const std::vector<std::uint8_t>& pixels, int size);

// An 8-bit RGBA PNG of the grid at size x size pixels, with its rounded corners.
std::string make_png(const Grid& grid, int size)
{
    return encode_png(rgba_pixels(grid, size), size);
}

// An 8-bit RGBA PNG of size x size pixels, encoded by libpng; "" with a message on failure.
std::string encode_png(const std::vector<std::uint8_t>& pixels, int size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    std::string png;
    if (png_image_write_get_memory_size(image, length, 0, pixels.data(), 0, nullptr)) {
        png.resize(length);
        if (!png_image_write_to_memory(&image, png.data(), &length, 0, pixels.data(), 0, nullptr))
            png.clear();
        png.resize(length);
    }
    if (png.empty())
        std::fprintf(stderr, "assetgen: cannot encode a %dx%d PNG icon: %s\n", size, size, image.message);
    return png;
}

// The maskable icon of the web app: a square with no transparency, which phones cut to their own
// shape. The grid fills the middle 80 % (the part every shape keeps), its scene's rows running on
// to the edges.
constexpr int MASKABLE_GRID = GRID * 5 / 4;  // the whole square, in cells
constexpr int MASKABLE_MARGIN = (MASKABLE_GRID - GRID) / 2;

std::string make_maskable_png(const Grid& grid, int size)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const int row = std::clamp(y * MASKABLE_GRID / size - MASKABLE_MARGIN, 0, GRID - 1);
            const int column = x * MASKABLE_GRID / size - MASKABLE_MARGIN;
            // Outside the grid a row's colour is its scene's, which is the same across a row.
            const Colour& colour = column >= 0 && column < GRID ? grid[row][column] : grid[row][0];
            std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(colour.r);
            pixel[1] = static_cast<std::uint8_t>(colour.g);
            pixel[2] = static_cast<std::uint8_t>(colour.b);
            pixel[3] = 255;
        }
    }
    return encode_png(pixels, size);
}

// Creates each folder of a relative or absolute path in turn.
void make_folders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

bool write_file(const std::string& folder, const std::string& name, const std::string& contents)
{
    make_folders(folder);
    const std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file << contents;
    file.close();
    if (!file)
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

}  // namespace

bool make_icons(const std::string& out_dir)
{
    if (system_driver == nullptr && install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "assetgen: Allegro could not start: %s\n", allegro_error);
        return false;
    }
    set_color_depth(32);
    Grid grid;
    Mask opaque{};
    paint_scene(grid);
    if (!paint_runner(out_dir + "/" + SPRITE_SHEET_PATH, grid, opaque))
        return false;
    const std::string hicolor = out_dir + "/icons/hicolor";
    bool ok = write_file(hicolor + "/scalable/apps", "tapsprint.svg", make_svg(grid, opaque));
    for (int size : png_sizes) {
        const std::string png = make_png(grid, size);
        ok = !png.empty() && write_file(hicolor + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps",
                                        "tapsprint.png", png) && ok;
    }
    ok = write_file(out_dir + "/generated", "window_icon.inc", make_window_icon(grid)) && ok;
    for (int size : web_png_sizes) {
        const std::string png = make_png(grid, size);
        ok = !png.empty() && write_file(out_dir + "/icons/web", "tapsprint-" + std::to_string(size) + ".png", png) && ok;
    }
    const std::string maskable = make_maskable_png(grid, 512);
    ok = !maskable.empty() && write_file(out_dir + "/icons/web", "tapsprint-maskable-512.png", maskable) && ok;
    return ok;
}
