// Loads an XM module that passes its check through DUMB, from memory, and starts rendering it.
#pragma once

#include <dumb.h>

#include <cstddef>
#include <string>

// Widens a short header, checks the bytes and, if they pass, has DUMB read exactly those bytes from
// memory. Returns the module, or nullptr with fault set to the phrase saying why. The bytes may be
// freed afterwards.
DUH* load_checked_xm(const unsigned char* data, std::size_t size, std::string& fault);

// Starts rendering a loaded module from the given order with that many output channels. A speed-0 row
// ends the render there (a player then reports its end) instead of holding the song on that row for
// ever. nullptr if DUMB cannot start it.
DUH_SIGRENDERER* start_xm_renderer(DUH* module, int order, int channels);
