// Writes small BMP files for the picture tests: any depth, header, palette and layout.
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
