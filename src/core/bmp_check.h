// Checks a BMP file's headers before Allegro is allowed to read it.
#pragma once

#include <cstddef>
#include <string>

// Returns "" when the bytes hold a BMP that load_bitmap can read safely and that is
// at least min_width x min_height; otherwise a sentence saying what is wrong and what
// is needed. Only the headers are trusted: sizes are checked against the data present.
std::string check_bmp_bytes(const unsigned char* data, std::size_t size, int min_width, int min_height);

// The same for a file on disk; a missing or unreadable file gives its own message.
std::string check_bmp_file(const char* path, int min_width, int min_height);
