// Reads a BMP picture's headers, given as bytes, once into a plain record, and checks that record before Allegro may read the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The most pixels a picture may have. With all four pictures this large the game stays well
// under 100 MB; the game itself needs far less (the background, the largest, is 545x60).
constexpr std::int64_t BMP_MAX_PIXELS = 2000000;
constexpr const char* BMP_LARGEST_EXAMPLE = "1600x1250";  // a picture of exactly BMP_MAX_PIXELS
// The largest file a picture of BMP_MAX_PIXELS can take: 32 bits a pixel, the headers, the
// colour masks and a full palette.
constexpr std::size_t BMP_MAX_FILE_BYTES = std::size_t(BMP_MAX_PIXELS) * 4 + 2048;

// What to do with a picture the game cannot read, to follow "; ". The command stands on a line
// of its own in the message box.
constexpr const char* BMP_SAVE_ADVICE =
    "save it as an uncompressed 24-bit Windows 3.x BMP, for example with ImageMagick:\n"
    "  convert picture.png -type TrueColor BMP3:picture.bmp";

constexpr std::size_t BMP_FILE_HEADER_SIZE = 14;
constexpr std::uint32_t BMP_WINDOWS_HEADER_SIZE = 40;  // Windows 3.x BITMAPINFOHEADER
constexpr std::uint32_t BMP_OS2_HEADER_SIZE = 12;      // OS/2 1.x BITMAPCOREHEADER
constexpr std::uint32_t BMP_PLAIN = 0;                 // compression: pixels as they are
constexpr std::uint32_t BMP_BIT_FIELDS = 3;            // compression: pixels split by the colour masks

// What a BMP picture's headers say, read once; every offset counts from the start of the file.
struct BmpHeaders {
    std::size_t file_bytes;        // the bytes present, whatever the headers claim
    std::uint32_t header_size;     // BMP_WINDOWS_HEADER_SIZE or BMP_OS2_HEADER_SIZE
    std::int64_t width;            // as declared
    std::int64_t height;           // as declared: negative for rows stored from the top
    bool top_down;                 // the row order: rows stored from the top (height negative)
    std::uint32_t planes;          // always 1 in a sound picture
    std::uint32_t bits;            // the depth: bits a pixel
    std::uint32_t compression;     // BMP_PLAIN, BMP_BIT_FIELDS or one the game cannot read
    bool masks_present;            // the three colour masks of a bit-field picture are in the file
    std::uint32_t red_mask;        // the colour masks, when present; 0 otherwise
    std::uint32_t green_mask;
    std::uint32_t blue_mask;
    std::uint64_t masks_start;     // right after the headers (12 bytes of masks in a bit-field picture)
    std::uint64_t palette_start;   // right after the masks
    std::uint64_t palette_entries; // as declared (or implied by the depth), 0 above 8 bits
    std::uint64_t entry_size;      // bytes a palette entry: 4 (Windows) or 3 (OS/2)
    std::uint64_t pixel_offset;    // where the header says the pixels start
    std::uint64_t row_bytes;       // bytes a stored row, padding included
};

// Why a picture is refused; callers decide on this, never on the wording.
enum class BmpFault {
    none,             // accepted
    unreadable_file,  // the file itself could not be read (missing, not a regular file, ...)
    not_bmp,          // "is not a BMP picture; ..."
    cut_short,        // "is cut short: ..."
    impossible_size,  // "declares an impossible size ..."
    too_large,        // "is WxH pixels, too large: ..."
    too_small,        // "is WxH pixels, too small: ..."
    unreadable_form,  // a form the game cannot read ("uses ...", "is stored top-down ..."); ends with BMP_SAVE_ADVICE
    damaged,          // "is damaged: ..."; ends with BMP_SAVE_ADVICE
};

// A picture's verdict, as a kind and in words.
struct BmpVerdict {
    BmpFault fault;      // none when the picture is accepted
    std::string phrase;  // to follow the picture's name: what is wrong and what is needed; "" for none
};

// Reads the headers of the bytes into headers. Refuses only what keeps them from being read (not
// a BMP, cut short inside its headers, a header version the game does not know); everything else
// is check_bmp_headers' to judge.
BmpVerdict read_bmp_headers(const unsigned char* data, std::size_t size, BmpHeaders& headers);

// Accepts headers that read_bmp_headers read when Allegro's reader can read their picture safely
// and it is at least min_width x min_height. Only the headers are trusted: sizes are checked
// against the bytes present.
BmpVerdict check_bmp_headers(const BmpHeaders& headers, int min_width, int min_height);
