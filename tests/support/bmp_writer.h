// Writes BMP pictures in the forms Allegro cannot save: OS/2 headers, 1 and 4 bits a pixel, 32 bits.
#pragma once

#include <vector>

struct BmpLayout {
    int width;
    int height;
    int bits;         // 1, 4, 8, 24 or 32 bits a pixel; up to 8 with a full palette
    bool os2_header;  // the 12-byte OS/2 1.x header instead of the 40-byte Windows 3.x one
};

// Every pixel of a written picture is one of these two, in columns: even x first, odd x second.
constexpr int BMP_WRITER_EVEN_RGB[3] = {255, 255, 0};  // components of 0 or 255 survive Allegro's 6-bit palette
constexpr int BMP_WRITER_ODD_RGB[3] = {0, 0, 255};

// The bytes of an uncompressed bottom-up BMP file of that layout.
std::vector<unsigned char> write_bmp(const BmpLayout& layout);
