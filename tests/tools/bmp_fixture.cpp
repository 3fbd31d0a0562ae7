// Rewrites a picture as another program might have saved it, for the end-to-end picture tests.
//
// Usage: bmp_fixture KIND IN.bmp OUT.bmp EXPECTED.bmp
//   rgb565-palette  16-bit 5-6-5 bit fields with a 256-colour palette between the masks and the pixels
//   short-palette   8-bit whose pixels use indices beyond its palette (only half the colours are there)
// EXPECTED.bmp is what the game must show: the same picture written plainly (no palette before 16-bit
// pixels, a full palette whose missing colours are black), read by Allegro and saved at 24 bits.
#include "bmp_writer.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

void write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "bmp_fixture: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The picture's colours as 0xRRGGBB, top row first.
std::vector<std::uint32_t> colours_of(BITMAP* picture)
{
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++) {
            const int c = getpixel(picture, x, y);
            colours.push_back(std::uint32_t(getr(c) << 16 | getg(c) << 8 | getb(c)));
        }
    return colours;
}

// Reads a plainly written picture with Allegro and saves it at 24 bits.
void save_as_shown(const std::vector<unsigned char>& plain, const std::string& scratch, const std::string& path)
{
    write_file(scratch, plain);
    PALETTE palette;
    BITMAP* shown = load_bmp(scratch.c_str(), palette);
    std::remove(scratch.c_str());
    if (!shown || save_bmp(path.c_str(), shown, palette) != 0) {
        std::fprintf(stderr, "bmp_fixture: cannot make %s\n", path.c_str());
        std::exit(1);
    }
    destroy_bitmap(shown);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bmp_fixture rgb565-palette|short-palette IN.bmp OUT.bmp EXPECTED.bmp\n");
        return 2;
    }
    const std::string kind = argv[1];
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    set_color_depth(32);
    BITMAP* source = load_bitmap(argv[2], nullptr);
    if (!source) {
        std::fprintf(stderr, "bmp_fixture: cannot read %s\n", argv[2]);
        return 1;
    }
    BmpFixture wild;
    wild.width = source->w;
    wild.height = source->h;
    const std::vector<std::uint32_t> colours = colours_of(source);
    BmpFixture plain;
    if (kind == "rgb565-palette") {
        wild.bits = 16;
        wild.compression = 3;
        wild.masks = {0xf800, 0x07e0, 0x001f};
        for (std::uint32_t c : colours)
            wild.pixels.push_back((c >> 8 & 0xf800) | (c >> 5 & 0x07e0) | (c >> 3 & 0x001f));
        plain = wild;
        wild.palette.assign(256, 0x808080);
        wild.colours_used = 256;
    } else if (kind == "short-palette") {
        // Each colour gets the next index; the palette holds only the first half of them.
        std::map<std::uint32_t, std::uint32_t> index;
        std::vector<std::uint32_t> palette;
        for (std::uint32_t c : colours) {
            if (!index.count(c)) {
                index[c] = std::uint32_t(palette.size());
                palette.push_back(c);
            }
            wild.pixels.push_back(index[c]);
        }
        if (palette.size() < 2 || palette.size() > 256) {
            std::fprintf(stderr, "bmp_fixture: %s has %zu colours, not 2 to 256\n", argv[2], palette.size());
            return 1;
        }
        wild.bits = 8;
        plain = wild;
        wild.palette.assign(palette.begin(), palette.begin() + palette.size() / 2);
        wild.colours_used = std::uint32_t(wild.palette.size());
        plain.palette = wild.palette;
        plain.palette.resize(256, 0x000000);
        plain.colours_used = 256;
    } else {
        std::fprintf(stderr, "bmp_fixture: unknown kind %s\n", kind.c_str());
        return 2;
    }
    destroy_bitmap(source);
    write_file(argv[3], bmp_bytes(wild));
    save_as_shown(bmp_bytes(plain), std::string(argv[4]) + ".plain.bmp", argv[4]);
    return 0;
}
