// Writes BMP pictures byte by byte, in forms the tests need and Allegro's save_bmp does not make.
#include "bmp_writer.h"

#include "formats/little_endian.h"

#include <cstdint>

namespace {

void put_rgb(std::vector<unsigned char>& out, const int (&rgb)[3])
{
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
}

}  // namespace

std::vector<unsigned char> write_bmp(const BmpLayout& layout)
{
    const std::uint32_t header_size = layout.os2_header ? 12 : 40;
    const std::uint32_t palette_entries = layout.bits <= 8 ? 1u << layout.bits : 0;
    const std::uint32_t entry_size = layout.os2_header ? 3 : 4;
    const std::uint32_t pixel_offset = 14 + header_size + palette_entries * entry_size;
    const std::uint32_t row_bytes = ((std::uint32_t(layout.width) * layout.bits + 31) / 32) * 4;
    const std::uint32_t file_size = pixel_offset + row_bytes * layout.height;

    std::vector<unsigned char> out = {'B', 'M'};
    out.reserve(file_size);
    put_u32(out, file_size);
    put_u32(out, 0);
    put_u32(out, pixel_offset);
    put_u32(out, header_size);
    if (layout.os2_header) {
        put_u16(out, layout.width);
        put_u16(out, layout.height);
        put_u16(out, 1);
        put_u16(out, layout.bits);
    } else {
        put_u32(out, layout.width);
        put_u32(out, layout.height);
        put_u16(out, 1);
        put_u16(out, layout.bits);
        put_u32(out, 0);  // no compression
        put_u32(out, row_bytes * layout.height);
        put_u32(out, 2835);
        put_u32(out, 2835);
        put_u32(out, 0);  // a full palette
        put_u32(out, 0);
    }
    // Palette entry 0 is the even columns' colour, 1 the odd columns', the rest grey.
    for (std::uint32_t i = 0; i < palette_entries; i++) {
        const int grey[3] = {128, 128, 128};
        put_rgb(out, i == 0 ? BMP_WRITER_EVEN_RGB : i == 1 ? BMP_WRITER_ODD_RGB : grey);
        if (!layout.os2_header)
            out.push_back(0);
    }
    for (int y = 0; y < layout.height; y++) {
        const std::size_t row_start = out.size();
        if (layout.bits <= 8) {
            // Index x % 2 at every pixel, packed from the high bits of each byte.
            const int per_byte = 8 / layout.bits;
            for (int x = 0; x < layout.width; x += per_byte) {
                unsigned byte = 0;
                for (int i = 0; i < per_byte; i++)
                    byte |= unsigned((x + i) % 2) << (8 - layout.bits * (i + 1));
                out.push_back(byte & 255);
            }
        } else {
            for (int x = 0; x < layout.width; x++) {
                put_rgb(out, x % 2 ? BMP_WRITER_ODD_RGB : BMP_WRITER_EVEN_RGB);
                if (layout.bits == 32)
                    out.push_back(0);
            }
        }
        out.resize(row_start + row_bytes, 0);
    }
    return out;
}
