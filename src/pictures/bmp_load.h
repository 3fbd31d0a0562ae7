// Hands a checked and rearranged picture to Allegro's BMP reader, from memory: the Allegro side of loading a picture.
#pragma once

#include <allegro.h>

#include <vector>

// Loads a picture from bytes that check_bmp_headers accepted and normalise_bmp_bytes rearranged,
// handed to Allegro from memory (the file is not opened a second time). Palette entries the file
// lacks are black. Returns nullptr only when memory runs out.
BITMAP* load_normalised_bmp(const std::vector<unsigned char>& normalised);
