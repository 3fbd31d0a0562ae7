// Checks a BMP picture's headers, given as bytes, before Allegro is allowed to read it.
#include "core/bmp_check.h"

#include "formats/little_endian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The colour masks Allegro's reader knows, by bit depth: 5-5-5 and 5-6-5 at 16 bits, 8-8-8 at 32.
bool known_masks(std::uint32_t bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    if (bits == 16)
        return blue == 0x001f && ((red == 0x7c00 && green == 0x03e0) || (red == 0xf800 && green == 0x07e0));
    return red == 0xff0000 && green == 0x00ff00 && blue == 0x0000ff;
}

std::string hex_text(std::uint32_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    return "0x" + text;
}

// What the headers of a BMP file say, with the offsets derived from them.
struct BmpLayout {
    std::uint32_t header_size;
    std::int64_t width, height;
    std::uint32_t planes, bits, compression, colours_used;
    std::uint64_t masks_start;      // the colour masks of a bit-field picture, 12 bytes
    std::uint64_t palette_start;    // right after the masks
    std::uint64_t palette_entries;  // as declared (or implied by the depth), 0 above 8 bits
    std::uint64_t entry_size;       // 4 bytes (Windows) or 3 (OS/2)
    std::uint64_t pixel_offset;     // where the header says the pixels start
    std::uint64_t row_bytes;
};

// Reads the headers; the caller has made sure that they are all present.
BmpLayout read_layout(const unsigned char* data)
{
    BmpLayout layout{};
    const unsigned char* info = data + FILE_HEADER_SIZE;
    layout.header_size = read_u32(info);
    layout.compression = BI_RGB;
    if (layout.header_size == OS2_HEADER_SIZE) {
        layout.width = read_u16(info + 4);
        layout.height = read_u16(info + 6);
        layout.planes = read_u16(info + 8);
        layout.bits = read_u16(info + 10);
    } else {
        layout.width = read_s32(info + 4);
        layout.height = read_s32(info + 8);
        layout.planes = read_u16(info + 12);
        layout.bits = read_u16(info + 14);
        layout.compression = read_u32(info + 16);
        layout.colours_used = read_u32(info + 32);
    }
    layout.masks_start = FILE_HEADER_SIZE + layout.header_size;
    layout.palette_start = layout.masks_start + (layout.compression == BI_BITFIELDS ? 12 : 0);
    if (layout.bits <= 8)
        layout.palette_entries = layout.colours_used ? layout.colours_used : std::uint64_t(1) << layout.bits;
    layout.entry_size = layout.header_size == OS2_HEADER_SIZE ? 3 : 4;
    layout.pixel_offset = read_u32(data + 10);
    layout.row_bytes = ((std::uint64_t(layout.width > 0 ? layout.width : 0) * layout.bits + 31) / 32) * 4;
    return layout;
}

// The palette entries that reach Allegro: a longer palette's extra entries can never be indexed.
std::uint64_t kept_palette_entries(const BmpLayout& layout)
{
    return layout.bits <= 8 ? std::min(layout.palette_entries, std::uint64_t(1) << layout.bits) : 0;
}

// A colour level of `bits` bits widened to 8 bits as Allegro widens 5- and 6-bit levels: its top
// bits repeated below it.
unsigned widened_level(std::uint32_t level, unsigned bits)
{
    return ((level << (8 - bits)) | (level >> (2 * bits - 8))) & 255;
}

// Allegro's reader takes a bit-field pixel into an unsigned long in the processor's byte order and
// keeps that long's first bytes, which holds the pixel only on a little-endian processor. So these
// pictures reach it as 24-bit ones, each colour widened to 8 bits the way Allegro widens it:
// the headers, then the pixels, nothing between.
std::vector<unsigned char> bit_fields_as_24_bit(const std::vector<unsigned char>& bytes, const BmpLayout& layout)
{
    const bool five_six_five = read_u32(bytes.data() + layout.masks_start) == 0xf800;
    const std::uint64_t row_bytes = ((std::uint64_t(layout.width) * 24 + 31) / 32) * 4;
    const std::uint64_t pixel_bytes = row_bytes * std::uint64_t(layout.height);
    std::vector<unsigned char> result(bytes.begin(), bytes.begin() + std::ptrdiff_t(layout.masks_start));
    result.resize(layout.masks_start + pixel_bytes, 0);
    for (std::int64_t y = 0; y < layout.height; y++) {
        const unsigned char* in = bytes.data() + layout.pixel_offset + std::uint64_t(y) * layout.row_bytes;
        unsigned char* out = result.data() + layout.masks_start + std::uint64_t(y) * row_bytes;
        for (std::int64_t x = 0; x < layout.width; x++, out += 3) {
            if (layout.bits == 32) {
                const std::uint32_t pixel = read_u32(in + 4 * x);
                out[0] = pixel & 255;
                out[1] = (pixel >> 8) & 255;
                out[2] = (pixel >> 16) & 255;
            } else {
                const std::uint32_t pixel = read_u16(in + 2 * x);
                const unsigned green_bits = five_six_five ? 6 : 5;
                out[0] = std::uint8_t(widened_level(pixel & 31, 5));
                out[1] = std::uint8_t(widened_level((pixel >> 5) & ((1u << green_bits) - 1), green_bits));
                out[2] = std::uint8_t(widened_level((pixel >> (5 + green_bits)) & 31, 5));
            }
        }
    }
    set_u32(result, 2, std::uint32_t(result.size()));
    set_u32(result, 10, std::uint32_t(layout.masks_start));
    set_u16(result, FILE_HEADER_SIZE + 14, 24);
    set_u32(result, FILE_HEADER_SIZE + 16, BI_RGB);
    set_u32(result, FILE_HEADER_SIZE + 20, std::uint32_t(pixel_bytes));
    set_u32(result, FILE_HEADER_SIZE + 32, 0);
    return result;
}

}  // namespace

std::string check_bmp_bytes(const unsigned char* data, std::size_t size, int min_width, int min_height)
{
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return "is not a BMP picture; it must be a Windows BMP file";
    if (size < FILE_HEADER_SIZE + 4)
        return "is cut short: it ends inside its BMP header";

    const std::uint32_t header_size = read_u32(data + 14);
    if (header_size != WINDOWS_HEADER_SIZE && header_size != OS2_HEADER_SIZE)
        return "uses a BMP header version (" + std::to_string(header_size) +
               " bytes) that the game cannot read; " + RESAVE_HINT;
    if (size < FILE_HEADER_SIZE + header_size)
        return "is cut short: it ends inside its BMP header";

    const BmpLayout layout = read_layout(data);
    const std::int64_t width = layout.width, height = layout.height;
    if (width <= 0 || height == 0)
        return "declares an impossible size (" + size_text(width, height) + "); it must be at least " +
               size_text(min_width, min_height) + " pixels";
    if (height < 0)
        return "is stored top-down (its height is negative), which the game cannot read; " + RESAVE_HINT;
    if (width * height > BMP_MAX_PIXELS)
        return "is " + size_text(width, height) + " pixels, too large: a picture of the game may have at most " +
               std::to_string(BMP_MAX_PIXELS) + " pixels (" + std::to_string(BMP_MAX_PIXELS / 1000000) +
               " megapixels, for example " + BMP_LARGEST_EXAMPLE + ")";
    if (layout.planes != 1)
        return "is damaged: its header gives " + std::to_string(layout.planes) +
               " colour planes, where a BMP picture always has 1; " + RESAVE_HINT;
    if (!known_depth(layout.bits, layout.compression))
        return "uses a BMP colour format (" + std::to_string(layout.bits) + " bits, compression " +
               std::to_string(layout.compression) + ") that the game cannot read; " + RESAVE_HINT;

    if (layout.compression == BI_BITFIELDS) {
        if (layout.palette_start > size)
            return "is cut short: it ends inside its colour masks";
        const std::uint32_t red = read_u32(data + layout.masks_start);
        const std::uint32_t green = read_u32(data + layout.masks_start + 4);
        const std::uint32_t blue = read_u32(data + layout.masks_start + 8);
        if (!known_masks(layout.bits, red, green, blue))
            return "uses " + std::to_string(layout.bits) + "-bit colour masks (red " + hex_text(red) + ", green " +
                   hex_text(green) + ", blue " + hex_text(blue) + ") that the game cannot read; " + RESAVE_HINT;
    }

    const std::uint64_t palette_end = layout.palette_start + layout.palette_entries * layout.entry_size;
    if (layout.pixel_offset > size)
        return "is cut short: its pixels would start past the end of the file";
    if (palette_end > size)
        return "is cut short: it ends inside its palette of " + std::to_string(layout.palette_entries) + " colours";
    if (layout.pixel_offset < layout.palette_start)
        return "is damaged: its pixels would start at byte " + std::to_string(layout.pixel_offset) +
               ", inside its header; " + RESAVE_HINT;
    if (palette_end > layout.pixel_offset)
        return "is damaged: it declares a palette of " + std::to_string(layout.palette_entries) +
               " colours, but its pixels start after " +
               std::to_string((layout.pixel_offset - layout.palette_start) / layout.entry_size) + "; " + RESAVE_HINT;

    const std::uint64_t pixels_end = layout.pixel_offset + layout.row_bytes * std::uint64_t(height);
    if (pixels_end > size)
        return "is cut short: it holds " + std::to_string(size) + " bytes but its " + size_text(width, height) +
               " pixels need " + std::to_string(pixels_end);

    if (width < min_width || height < min_height)
        return "is " + size_text(width, height) + " pixels, too small: the game needs at least " +
               size_text(min_width, min_height);
    return "";
}

void normalise_bmp_bytes(std::vector<unsigned char>& bytes)
{
    const BmpLayout layout = read_layout(bytes.data());
    if (layout.compression == BI_BITFIELDS) {
        bytes = bit_fields_as_24_bit(bytes, layout);
        return;
    }
    const std::uint64_t kept_entries = kept_palette_entries(layout);
    const std::uint64_t pixel_start = layout.palette_start + kept_entries * layout.entry_size;
    const std::uint64_t pixel_bytes = layout.row_bytes * std::uint64_t(layout.height);
    std::memmove(bytes.data() + pixel_start, bytes.data() + layout.pixel_offset, pixel_bytes);
    bytes.resize(pixel_start + pixel_bytes);
    set_u32(bytes, 2, std::uint32_t(bytes.size()));
    set_u32(bytes, 10, std::uint32_t(pixel_start));
    if (layout.header_size == WINDOWS_HEADER_SIZE)
        set_u32(bytes, FILE_HEADER_SIZE + 32, std::uint32_t(kept_entries));
}
