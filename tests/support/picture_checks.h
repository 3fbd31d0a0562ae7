// The picture checks as tests ask them in one step, made of the game's public picture operations.
#pragma once

#include "pictures/bmp_check.h"

#include <allegro.h>

#include <cstddef>
#include <string>

// The headers read and checked in one: "" when the bytes hold a picture the game reads, otherwise
// what is wrong. Inline, so that the fuzz programs, which link only the picture code, have it too.
inline std::string check_bmp_bytes(const unsigned char* data, std::size_t size, int min_width, int min_height)
{
    BmpHeaders headers;
    const BmpVerdict read = read_bmp_headers(data, size, headers);
    return read.fault != BmpFault::none ? read.phrase : check_bmp_headers(headers, min_width, min_height).phrase;
}

// A picture file loaded as the game loads one (load_picture), needing Allegro started at 32-bit
// colour: "" when it loads (it is then released), otherwise the phrase of the game's sentence that
// follows the picture's name, without the sentence's own full stop.
std::string check_bmp_file(const char* path, int min_width, int min_height);

// The sprites cut from a sheet as the game cuts them: the sheet is saved in a folder of its own
// beside plain still pictures, and load_pictures reads them all from there. Returns what
// load_pictures reports ("" when every sprite was cut); the catalogue's still pictures stay as they were.
std::string load_sprites_from(BITMAP* sheet);
