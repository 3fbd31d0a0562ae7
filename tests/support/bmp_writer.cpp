// Writes small BMP files for the picture tests: any depth, header, palette and layout.
#include "bmp_writer.h"

namespace {

void append_le(std::vector<unsigned char>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; i++)
        bytes.push_back((value >> (8 * i)) & 255);
}

void put_le32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = (value >> (8 * i)) & 255;
}

// One row, packed at the picture's depth and padded to four bytes.
std::vector<unsigned char> packed_row(const BmpFixture& picture, int y)
{
    std::vector<unsigned char> row;
    const std::uint32_t* pixel = picture.pixels.data() + std::size_t(y) * picture.width;
    if (picture.bits <= 8) {
        unsigned bit = 0;
        for (int x = 0; x < picture.width; x++) {
            if (bit % 8 == 0)
                row.push_back(0);
            row.back() |= (pixel[x] & ((1u << picture.bits) - 1)) << (8 - picture.bits - bit % 8);
            bit += picture.bits;
        }
    } else {
        for (int x = 0; x < picture.width; x++)
            append_le(row, pixel[x], int(picture.bits / 8));
    }
    while (row.size() % 4)
        row.push_back(0);
    return row;
}

}  // namespace

std::vector<unsigned char> bmp_bytes(const BmpFixture& picture)
{
    std::vector<unsigned char> bytes = {'B', 'M'};
    append_le(bytes, 0, 4);  // the file's size, set at the end
    append_le(bytes, 0, 4);
    append_le(bytes, 0, 4);  // where the pixels start, set below
    if (picture.os2_header) {
        append_le(bytes, 12, 4);
        append_le(bytes, std::uint32_t(picture.width), 2);
        append_le(bytes, std::uint32_t(picture.height), 2);
        append_le(bytes, picture.planes, 2);
        append_le(bytes, picture.bits, 2);
    } else {
        append_le(bytes, 40, 4);
        append_le(bytes, std::uint32_t(picture.width), 4);
        append_le(bytes, std::uint32_t(picture.height), 4);
        append_le(bytes, picture.planes, 2);
        append_le(bytes, picture.bits, 2);
        append_le(bytes, picture.compression, 4);
        append_le(bytes, 0, 4 * 3);
        append_le(bytes, picture.colours_used, 4);
        append_le(bytes, 0, 4);
    }
    if (picture.compression == 3)
        for (std::uint32_t mask : picture.masks)
            append_le(bytes, mask, 4);
    for (std::uint32_t colour : picture.palette)
        append_le(bytes, colour, picture.os2_header ? 3 : 4);
    bytes.insert(bytes.end(), picture.spare_bytes, 0x77);
    put_le32(bytes, 10, std::uint32_t(bytes.size()));
    for (int y = picture.height - 1; y >= 0; y--) {
        const std::vector<unsigned char> row = packed_row(picture, y);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    put_le32(bytes, 2, std::uint32_t(bytes.size()));
    return bytes;
}

std::vector<std::uint32_t> repeating_pixels(int width, int height, const std::vector<std::uint32_t>& values)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); i++)
        pixels[i] = values[i % values.size()];
    return pixels;
}
