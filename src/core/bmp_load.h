// Loads a checked picture through Allegro's BMP reader, from memory.
#pragma once

#include <allegro.h>

#include <vector>

// Loads a picture from bytes that check_bmp_bytes accepted, rearranged by normalise_bmp_bytes and
// handed to Allegro from memory (the file is not opened a second time). Palette entries the file
// lacks are black. Returns nullptr only when memory runs out.
BITMAP* load_checked_bmp(std::vector<unsigned char> checked);
