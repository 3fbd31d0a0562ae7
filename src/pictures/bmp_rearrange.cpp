// Rearranges a checked BMP picture's bytes into the form Allegro's reader reads alike on every processor.
#include "pictures/bmp_rearrange.h"

#include "formats/little_endian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The palette entries that reach Allegro: a longer palette's extra entries can never be indexed.
std::uint64_t kept_palette_entries(const BmpHeaders& headers)
{
    return headers.bits <= 8 ? std::min(headers.palette_entries, std::uint64_t(1) << headers.bits) : 0;
}

// A colour level of `bits` bits widened to 8 bits as Allegro widens 5- and 6-bit levels: its top
// bits repeated below it.
unsigned widened_level(std::uint32_t level, unsigned bits)
{
    return ((level << (8 - bits)) | (level >> (2 * bits - 8))) & 255;
}

// Allegro's reader takes a bit-field pixel into an unsigned long in the processor's byte order and
// keeps that long's first bytes, and stores a 32-bit pixel with a three-byte write; both hold the
// colour only on a little-endian processor. So these pictures reach it as 24-bit ones, each colour
// widened to 8 bits the way Allegro widens it: the headers, then the pixels, nothing between.
std::vector<unsigned char> wide_pixels_as_24_bit(const std::vector<unsigned char>& bytes, const BmpHeaders& headers)
{
    const bool five_six_five = headers.red_mask == 0xf800;
    const std::uint64_t row_bytes = ((std::uint64_t(headers.width) * 24 + 31) / 32) * 4;
    const std::uint64_t pixel_bytes = row_bytes * std::uint64_t(headers.height);
    std::vector<unsigned char> result(bytes.begin(), bytes.begin() + std::ptrdiff_t(headers.masks_start));
    result.resize(headers.masks_start + pixel_bytes, 0);
    for (std::int64_t y = 0; y < headers.height; y++) {
        const unsigned char* in = bytes.data() + headers.pixel_offset + std::uint64_t(y) * headers.row_bytes;
        unsigned char* out = result.data() + headers.masks_start + std::uint64_t(y) * row_bytes;
        for (std::int64_t x = 0; x < headers.width; x++, out += 3) {
            if (headers.bits == 32) {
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
    set_u32(result, 10, std::uint32_t(headers.masks_start));
    if (headers.header_size == BMP_OS2_HEADER_SIZE) {
        set_u16(result, BMP_FILE_HEADER_SIZE + 10, 24);
        return result;
    }
    set_u16(result, BMP_FILE_HEADER_SIZE + 14, 24);
    set_u32(result, BMP_FILE_HEADER_SIZE + 16, BMP_PLAIN);
    set_u32(result, BMP_FILE_HEADER_SIZE + 20, std::uint32_t(pixel_bytes));
    set_u32(result, BMP_FILE_HEADER_SIZE + 32, 0);
    return result;
}

}  // namespace

void normalise_bmp_bytes(std::vector<unsigned char>& bytes, const BmpHeaders& headers)
{
    if (headers.compression == BMP_BIT_FIELDS || headers.bits == 32) {
        bytes = wide_pixels_as_24_bit(bytes, headers);
        return;
    }
    const std::uint64_t kept_entries = kept_palette_entries(headers);
    const std::uint64_t pixel_start = headers.palette_start + kept_entries * headers.entry_size;
    const std::uint64_t pixel_bytes = headers.row_bytes * std::uint64_t(headers.height);
    std::memmove(bytes.data() + pixel_start, bytes.data() + headers.pixel_offset, pixel_bytes);
    bytes.resize(pixel_start + pixel_bytes);
    set_u32(bytes, 2, std::uint32_t(bytes.size()));
    set_u32(bytes, 10, std::uint32_t(pixel_start));
    if (headers.header_size == BMP_WINDOWS_HEADER_SIZE)
        set_u32(bytes, BMP_FILE_HEADER_SIZE + 32, std::uint32_t(kept_entries));
}
