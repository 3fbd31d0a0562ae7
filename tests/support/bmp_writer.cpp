// Writes BMP pictures byte by byte, in forms the tests need and Allegro's save_bmp does not make.
#include "bmp_writer.h"

#include "formats/little_endian.h"

namespace {

// Builds a BMP in memory as a byte vector, with multi-byte values stored low byte first. bmp_bytes
// appends the headers, masks, palette, spare bytes and rows in file order, then uses put_u32_at to
// go back and fill in the two header fields whose values are known only later. write_bmp turns a
// plain layout into a BmpFixture and hands it to bmp_bytes. put_u32_at overwrites bytes and does
// not grow the vector, so the four bytes must already have been appended.
void put_u32_at(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = (value >> (8 * i)) & 255;
}

// Appends the low count bytes of value, least significant first.
void put_bytes(std::vector<unsigned char>& bytes, std::uint32_t value, unsigned count)
{
    for (unsigned i = 0; i < count; i++)
        put_u8(bytes, (value >> (8 * i)) & 255);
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
            // The leftmost pixel takes the highest bits: at 4 bits, indices 1 and 2 shift by 4 and
            // 0 and make 0x12. The mask keeps an index too big for the depth out of its
            // neighbours.
            row.back() |= (pixel[x] & ((1u << picture.bits) - 1)) << (8 - picture.bits - bit % 8);
            bit += picture.bits;
        }
    } else {
        // Low byte first turns 0xRRGGBB into the blue, green, red order of a 24-bit BMP.
        for (int x = 0; x < picture.width; x++)
            put_bytes(row, pixel[x], picture.bits / 8);
    }
    // Three 24-bit pixels take 9 bytes and are padded to 12.
    while (row.size() % 4)
        row.push_back(0);
    return row;
}

std::uint32_t rgb_value(const int (&rgb)[3])
{
    return std::uint32_t(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

}  // namespace

// Header fields are written as the fixture gives them, not derived from the palette or checked
// against it. pixels must hold at least width * height values.
std::vector<unsigned char> bmp_bytes(const BmpFixture& picture)
{
    std::vector<unsigned char> bytes = {'B', 'M'};
    put_u32(bytes, 0);  // the file's size, set at the end
    put_u32(bytes, 0);
    put_u32(bytes, 0);  // where the pixels start, set below
    if (picture.os2_header) {
        put_u32(bytes, 12);
        put_u16(bytes, unsigned(picture.width));
        put_u16(bytes, unsigned(picture.height));
        put_u16(bytes, picture.planes);
        put_u16(bytes, picture.bits);
    } else {
        // The header's size counts these four bytes too.
        put_u32(bytes, 40);
        put_u32(bytes, std::uint32_t(picture.width));
        put_u32(bytes, std::uint32_t(picture.height));
        put_u16(bytes, picture.planes);
        put_u16(bytes, picture.bits);
        put_u32(bytes, picture.compression);
        put_u32(bytes, 0);
        put_u32(bytes, 2835);
        put_u32(bytes, 2835);
        put_u32(bytes, picture.colours_used);
        put_u32(bytes, 0);
    }
    if (picture.compression == 3)
        for (std::uint32_t mask : picture.masks)
            put_u32(bytes, mask);
    for (std::uint32_t colour : picture.palette)
        put_bytes(bytes, colour, picture.os2_header ? 3 : 4);
    bytes.insert(bytes.end(), picture.spare_bytes, 0x77);
    // Must come after the spare bytes and before the first row, while the length so far is the
    // pixels' offset: 14 + 40 = 54 for a default fixture.
    put_u32_at(bytes, 10, std::uint32_t(bytes.size()));
    // A positive height means the bottom row is stored first, while the fixture's pixels start at
    // the top.
    for (int y = picture.height - 1; y >= 0; y--) {
        const std::vector<unsigned char> row = packed_row(picture, y);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    put_u32_at(bytes, 2, std::uint32_t(bytes.size()));
    return bytes;
}

// The count runs on across rows: {1, 2} at width 3 gives 1 2 1, then 2 1 2. values must not be
// empty.
std::vector<std::uint32_t> repeating_pixels(int width, int height, const std::vector<std::uint32_t>& values)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); i++)
        pixels[i] = values[i % values.size()];
    return pixels;
}

std::vector<unsigned char> write_bmp(const BmpLayout& layout)
{
    BmpFixture picture;
    picture.width = layout.width;
    picture.height = layout.height;
    picture.bits = unsigned(layout.bits);
    picture.os2_header = layout.os2_header;
    std::uint32_t columns[2] = {rgb_value(BMP_WRITER_EVEN_RGB), rgb_value(BMP_WRITER_ODD_RGB)};
    if (layout.bits <= 8) {
        picture.palette.assign(std::size_t(1) << layout.bits, 0x808080);
        picture.palette[0] = columns[0];
        picture.palette[1] = columns[1];
        // Up to 8 bits a pixel is a palette index, not a colour.
        columns[0] = 0;
        columns[1] = 1;
    }
    picture.pixels.resize(std::size_t(layout.width) * layout.height);
    // Taking the column first restarts each row on the even colour, even when the width is odd.
    for (std::size_t i = 0; i < picture.pixels.size(); i++)
        picture.pixels[i] = columns[(i % std::size_t(layout.width)) % 2];
    return bmp_bytes(picture);
}
