// Reads a BMP picture's headers, given as bytes, once into a plain record, and checks that record before Allegro may read the picture.
#include "pictures/bmp_check.h"

#include "formats/little_endian.h"

#include <cstdint>

namespace {

// Takes signed 64-bit values so that a negative width or height shows in the message with its
// sign, just as the file declares it.
std::string size_text(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Run-length encoded pictures are refused: Allegro's decoder trusts their runs and
// writes past the end of its bitmap.
bool known_depth(std::uint32_t bits, std::uint32_t compression)
{
    // Depth is judged together with compression: 16 and 32 bits pass either way, while 24 bits
    // passes as plain pixels but not with colour masks. The run-length forms, compressions 1 and
    // 2, land in the default case.
    switch (compression) {
    case BMP_PLAIN:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case BMP_BIT_FIELDS:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// The colour masks Allegro's reader knows, by bit depth: 5-5-5 and 5-6-5 at 16 bits, 8-8-8 at 32.
bool known_masks(std::uint32_t bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // check_bmp_headers calls this after known_depth has accepted a bit-field picture, so a depth
    // other than 16 here is 32, and the last line needs no test of its own.
    if (bits == 16)
        return blue == 0x001f && ((red == 0x7c00 && green == 0x03e0) || (red == 0xf800 && green == 0x07e0));
    return red == 0xff0000 && green == 0x00ff00 && blue == 0x0000ff;
}

// Takes the lowest four bits first and puts each digit in front of the earlier ones: 0x7c00 yields
// 0, 0, c, 7 and reads "0x7c00". Leading zeros are not written.
std::string hex_text(std::uint32_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The test comes after the body so that a mask of 0 still gives one digit, "0x0".
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    return "0x" + text;
}

}  // namespace

// Each length test stands before the reads it covers. On a refusal headers is left as the caller
// passed it, so its fields mean something only when the verdict is none.
BmpVerdict read_bmp_headers(const unsigned char* data, std::size_t size, BmpHeaders& headers)
{
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return {BmpFault::not_bmp, "is not a BMP picture; it must be a Windows BMP file"};
    // The 4 extra bytes are the info header's own size field, which must be readable before the
    // header's form, and so its full length, is known.
    if (size < BMP_FILE_HEADER_SIZE + 4)
        return {BmpFault::cut_short, "is cut short: it ends inside its BMP header"};
    const unsigned char* info = data + BMP_FILE_HEADER_SIZE;
    const std::uint32_t header_size = read_u32(info);
    if (header_size != BMP_WINDOWS_HEADER_SIZE && header_size != BMP_OS2_HEADER_SIZE)
        return {BmpFault::unreadable_form, "uses a BMP header version (" + std::to_string(header_size) +
                                               " bytes) that the game cannot read; " + BMP_SAVE_ADVICE};
    if (size < BMP_FILE_HEADER_SIZE + header_size)
        return {BmpFault::cut_short, "is cut short: it ends inside its BMP header"};

    // Zeroing first gives the fields set only under a condition, the masks and palette_entries, a
    // defined 0.
    headers = BmpHeaders{};
    headers.file_bytes = size;
    headers.header_size = header_size;
    headers.compression = BMP_PLAIN;
    std::uint32_t colours_used = 0;
    // The OS/2 header stores unsigned 16-bit sizes and has no compression or colour count, so its
    // height cannot be negative and the defaults set above stand.
    if (header_size == BMP_OS2_HEADER_SIZE) {
        headers.width = read_u16(info + 4);
        headers.height = read_u16(info + 6);
        headers.planes = read_u16(info + 8);
        headers.bits = read_u16(info + 10);
    } else {
        headers.width = read_s32(info + 4);
        headers.height = read_s32(info + 8);
        headers.planes = read_u16(info + 12);
        headers.bits = read_u16(info + 14);
        headers.compression = read_u32(info + 16);
        colours_used = read_u32(info + 32);
    }
    headers.top_down = headers.height < 0;
    headers.masks_start = BMP_FILE_HEADER_SIZE + header_size;
    // Three masks of 4 bytes push the palette back: with a Windows header it starts at 54, or at
    // 66 in a bit-field picture.
    headers.palette_start = headers.masks_start + (headers.compression == BMP_BIT_FIELDS ? 12 : 0);
    // Guards the three mask reads below. Masks that run past the end are not refused here;
    // check_bmp_headers reports them from this flag.
    headers.masks_present = headers.compression == BMP_BIT_FIELDS && headers.palette_start <= size;
    if (headers.masks_present) {
        headers.red_mask = read_u32(data + headers.masks_start);
        headers.green_mask = read_u32(data + headers.masks_start + 4);
        headers.blue_mask = read_u32(data + headers.masks_start + 8);
    }
    // A colour count of 0 means the full palette for the depth, so 8 bits gives 256 entries. Above
    // 8 bits a declared count is ignored and the entries stay 0.
    if (headers.bits <= 8)
        headers.palette_entries = colours_used ? colours_used : std::uint64_t(1) << headers.bits;
    headers.entry_size = header_size == BMP_OS2_HEADER_SIZE ? 3 : 4;
    headers.pixel_offset = read_u32(data + 10);
    // Rows are padded to whole 4-byte units: 545 pixels of 24 bits are 13080 bits, or 1635 bytes,
    // stored as 1636. A negative width counts as 0, since converting it to unsigned would give a
    // huge row.
    headers.row_bytes = ((std::uint64_t(headers.width > 0 ? headers.width : 0) * headers.bits + 31) / 32) * 4;
    return {BmpFault::none, ""};
}

// The order of the tests matters: later sums rely on what earlier ones ruled out, and the first
// fault found is the one reported.
BmpVerdict check_bmp_headers(const BmpHeaders& headers, int min_width, int min_height)
{
    const std::int64_t width = headers.width, height = headers.height;
    if (width <= 0 || height == 0)
        return {BmpFault::impossible_size, "declares an impossible size (" + size_text(width, height) +
                                               "); it must be at least " + size_text(min_width, min_height) +
                                               " pixels"};
    if (headers.top_down)
        return {BmpFault::unreadable_form,
                std::string("is stored top-down (its height is negative), which the game cannot read; ") + BMP_SAVE_ADVICE};
    // Both sides are positive by now and came from at most 32 bits, so the 64-bit product cannot
    // overflow. Exactly BMP_MAX_PIXELS still passes.
    if (width * height > BMP_MAX_PIXELS)
        return {BmpFault::too_large, "is " + size_text(width, height) +
                                         " pixels, too large: a picture of the game may have at most " +
                                         std::to_string(BMP_MAX_PIXELS) + " pixels (" +
                                         std::to_string(BMP_MAX_PIXELS / 1000000) + " megapixels, for example " +
                                         BMP_LARGEST_EXAMPLE + ")"};
    if (headers.planes != 1)
        return {BmpFault::damaged, "is damaged: its header gives " + std::to_string(headers.planes) +
                                       " colour planes, where a BMP picture always has 1; " + BMP_SAVE_ADVICE};
    if (!known_depth(headers.bits, headers.compression))
        return {BmpFault::unreadable_form, "uses a BMP colour format (" + std::to_string(headers.bits) +
                                               " bits, compression " + std::to_string(headers.compression) +
                                               ") that the game cannot read; " + BMP_SAVE_ADVICE};

    if (headers.compression == BMP_BIT_FIELDS) {
        if (!headers.masks_present)
            return {BmpFault::cut_short, "is cut short: it ends inside its colour masks"};
        if (!known_masks(headers.bits, headers.red_mask, headers.green_mask, headers.blue_mask))
            return {BmpFault::unreadable_form, "uses " + std::to_string(headers.bits) + "-bit colour masks (red " +
                                                   hex_text(headers.red_mask) + ", green " +
                                                   hex_text(headers.green_mask) + ", blue " +
                                                   hex_text(headers.blue_mask) + ") that the game cannot read; " +
                                                   BMP_SAVE_ADVICE};
    }

    const std::uint64_t size = headers.file_bytes;
    // With 256 colours this is 54 + 256 * 4 = 1078 for a Windows header and 26 + 256 * 3 = 794 for
    // OS/2. Without a palette it equals palette_start.
    const std::uint64_t palette_end = headers.palette_start + headers.palette_entries * headers.entry_size;
    if (headers.pixel_offset > size)
        return {BmpFault::cut_short, "is cut short: its pixels would start past the end of the file"};
    if (palette_end > size)
        return {BmpFault::cut_short,
                "is cut short: it ends inside its palette of " + std::to_string(headers.palette_entries) + " colours"};
    // Must come before the next test, whose message subtracts palette_start from pixel_offset;
    // both are unsigned, and a smaller offset would wrap round to a huge count.
    if (headers.pixel_offset < headers.palette_start)
        return {BmpFault::damaged, "is damaged: its pixels would start at byte " +
                                       std::to_string(headers.pixel_offset) + ", inside its header; " + BMP_SAVE_ADVICE};
    // A gap between palette and pixels is accepted, an overlap is not: 256 colours declared with
    // pixels at byte 118 leave room for (118 - 54) / 4 = 16.
    if (palette_end > headers.pixel_offset)
        return {BmpFault::damaged,
                "is damaged: it declares a palette of " + std::to_string(headers.palette_entries) +
                    " colours, but its pixels start after " +
                    std::to_string((headers.pixel_offset - headers.palette_start) / headers.entry_size) + "; " +
                    BMP_SAVE_ADVICE};

    // The height is known to be positive here, so the cast keeps its value. A 545x60 picture of 24
    // bits with pixels at 54 ends at 54 + 1636 * 60 = 98214; bytes after that are allowed.
    const std::uint64_t pixels_end = headers.pixel_offset + headers.row_bytes * std::uint64_t(height);
    if (pixels_end > size)
        return {BmpFault::cut_short, "is cut short: it holds " + std::to_string(size) + " bytes but its " +
                                         size_text(width, height) + " pixels need " + std::to_string(pixels_end)};

    // Tested last, so too_small is reported only for a picture that passed every other test.
    if (width < min_width || height < min_height)
        return {BmpFault::too_small, "is " + size_text(width, height) + " pixels, too small: the game needs at least " +
                                         size_text(min_width, min_height)};
    return {BmpFault::none, ""};
}
