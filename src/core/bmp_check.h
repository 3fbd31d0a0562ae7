// Checks a BMP picture's headers, given as bytes, before Allegro is allowed to read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// Returns "" when the bytes hold a BMP that load_bitmap can read safely and that is
// at least min_width x min_height; otherwise a sentence saying what is wrong and what
// is needed. Only the headers are trusted: sizes are checked against the data present.
std::string check_bmp_bytes(const unsigned char* data, std::size_t size, int min_width, int min_height);

// Rearranges the bytes of a picture that check_bmp_bytes accepted the way Allegro's reader reads
// them: the headers, the colour masks, the palette entries the depth can index, then the pixels
// moved down from the offset the header gives (the reader itself skips nothing after the masks,
// and takes every byte up to the pixels for the palette). Bit-field pictures become 24-bit ones
// with the colours Allegro would show: its reader takes their pixels in the processor's byte order.
// The result passes the check again.
void normalise_bmp_bytes(std::vector<unsigned char>& bytes);
