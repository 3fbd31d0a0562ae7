// Writes BMP pictures byte by byte, in forms the tests need and Allegro's save_bmp does not make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture to write. Pixels are given top row first: palette indices up to 8 bits, the
// stored 16- or 32-bit value at those depths, 0xRRGGBB at 24 bits.
struct BmpFixture {
    int width = 4;
    int height = 2;
    unsigned bits = 24;
    std::uint32_t compression = 0;        // 0 plain, 3 bit fields (masks follow the header)
    std::vector<std::uint32_t> masks;     // red, green, blue: written when compression is 3
    std::vector<std::uint32_t> palette;   // 0xRRGGBB entries, written after the masks
    std::uint32_t colours_used = 0;       // the header's count of palette entries
    unsigned planes = 1;
    bool os2_header = false;              // the 12-byte OS/2 1.x header instead of Windows 3.x
    std::size_t spare_bytes = 0;          // bytes of 0x77 between the palette and the pixels
    std::vector<std::uint32_t> pixels;    // width * height values
};

// The whole file.
std::vector<unsigned char> bmp_bytes(const BmpFixture& picture);

// width * height pixels repeating values in order, row after row.
std::vector<std::uint32_t> repeating_pixels(int width, int height, const std::vector<std::uint32_t>& values);

struct BmpLayout {
    int width;
    int height;
    int bits;         // 1, 4, 8, 24 or 32 bits a pixel; up to 8 with a full palette
    bool os2_header;  // the 12-byte OS/2 1.x header instead of the 40-byte Windows 3.x one
};

// Every pixel of a written picture is one of these two, in columns: even x first, odd x second.
constexpr int BMP_WRITER_EVEN_RGB[3] = {255, 255, 0};  // components of 0 or 255 survive Allegro's 6-bit palette
constexpr int BMP_WRITER_ODD_RGB[3] = {0, 0, 255};

// The bytes of an uncompressed bottom-up BMP file of that layout, in the two column colours
// (palette entries 0 and 1, the rest grey).
std::vector<unsigned char> write_bmp(const BmpLayout& layout);
