// Checks a BMP picture's headers, given as bytes, before Allegro is allowed to read it.
#include "core/bmp_check.h"

#include "formats/little_endian.h"

#include <cstdint>

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t WINDOWS_HEADER_SIZE = 40;  // Windows 3.x BITMAPINFOHEADER
constexpr std::uint32_t OS2_HEADER_SIZE = 12;      // OS/2 1.x BITMAPCOREHEADER

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

const std::string RESAVE_HINT = BMP_SAVE_ADVICE;

std::string size_text(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Run-length encoded pictures are refused: Allegro's decoder trusts their runs and
// writes past the end of its bitmap.
bool known_depth(std::uint32_t bits, std::uint32_t compression)
{
    switch (compression) {
    case BI_RGB:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case BI_BITFIELDS:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

}  // namespace

std::string check_bmp_bytes(const unsigned char* data, std::size_t size, int min_width, int min_height)
{
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return "is not a BMP picture; it must be a Windows BMP file";
    if (size < FILE_HEADER_SIZE + 4)
        return "is cut short: it ends inside its BMP header";

    const std::uint32_t pixel_offset = read_u32(data + 10);
    const std::uint32_t header_size = read_u32(data + 14);
    if (header_size != WINDOWS_HEADER_SIZE && header_size != OS2_HEADER_SIZE)
        return "uses a BMP header version (" + std::to_string(header_size) +
               " bytes) that the game cannot read; " + RESAVE_HINT;
    if (size < FILE_HEADER_SIZE + header_size)
        return "is cut short: it ends inside its BMP header";

    const unsigned char* info = data + FILE_HEADER_SIZE;
    std::int64_t width, height;
    std::uint32_t planes, bits, compression = BI_RGB, colours_used = 0;
    if (header_size == OS2_HEADER_SIZE) {
        width = read_u16(info + 4);
        height = read_u16(info + 6);
        planes = read_u16(info + 8);
        bits = read_u16(info + 10);
    } else {
        width = read_s32(info + 4);
        height = read_s32(info + 8);
        planes = read_u16(info + 12);
        bits = read_u16(info + 14);
        compression = read_u32(info + 16);
        colours_used = read_u32(info + 32);
    }

    if (width <= 0 || height == 0)
        return "declares an impossible size (" + size_text(width, height) + "); it must be at least " +
               size_text(min_width, min_height) + " pixels";
    if (height < 0)
        return "is stored top-down (its height is negative), which the game cannot read; " + RESAVE_HINT;
    if (width * height > BMP_MAX_PIXELS)
        return "is " + size_text(width, height) + " pixels, too large: a picture of the game may have at most " +
               std::to_string(BMP_MAX_PIXELS) + " pixels (" + std::to_string(BMP_MAX_PIXELS / 1000000) +
               " megapixels, for example " + BMP_LARGEST_EXAMPLE + ")";
    if (planes != 1 || !known_depth(bits, compression))
        return "uses a BMP colour format (" + std::to_string(bits) + " bits, compression " +
               std::to_string(compression) + ") that the game cannot read; " + RESAVE_HINT;

    const std::uint64_t palette_entries = bits <= 8 ? (colours_used ? colours_used : 1u << bits) : 0;
    if (palette_entries > 256)
        return "declares " + std::to_string(palette_entries) + " palette colours; " + RESAVE_HINT;
    const std::uint64_t entry_size = header_size == OS2_HEADER_SIZE ? 3 : 4;
    const std::uint64_t masks = compression == BI_BITFIELDS ? 12 : 0;
    const std::uint64_t headers_end = FILE_HEADER_SIZE + header_size + masks + palette_entries * entry_size;
    if (headers_end > size)
        return "is cut short: it ends inside its colour table";
    if (pixel_offset > size)
        return "is cut short: its pixels would start past the end of the file";

    const std::uint64_t row_bytes = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    const std::uint64_t pixels_end = std::uint64_t(pixel_offset) + row_bytes * std::uint64_t(height);
    if (pixels_end > size)
        return "is cut short: it holds " + std::to_string(size) + " bytes but its " + size_text(width, height) +
               " pixels need " + std::to_string(pixels_end);

    if (width < min_width || height < min_height)
        return "is " + size_text(width, height) + " pixels, too small: the game needs at least " +
               size_text(min_width, min_height);
    return "";
}
