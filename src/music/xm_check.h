// Checks an XM module's structure before the music player is allowed to read it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Returns "" when the bytes hold an XM module that DUMB's reader and player can take safely;
// otherwise a phrase to follow the file's name saying what is wrong ("has BPM 0, outside 1-255").
// Every count is checked against the format's limits and every size and offset against the bytes
// present; every pattern cell must lie inside its pattern and name an instrument the module has,
// unless it starts a note; samples must not be compressed (Ogg Vorbis or ADPCM) by a module packer.
std::string check_xm_bytes(const unsigned char* data, std::size_t size);

// A header shorter than the 276 bytes DUMB reads but holding the module's orders (the most used tracker
// writes 20 + the number of orders) is widened to 276, its order table padded with zeros. Returns true
// with the whole module, so widened, in widened; false, widened untouched, for any other module.
bool widen_xm_header(const unsigned char* data, std::size_t size, std::vector<unsigned char>& widened);

// The order the song goes on from after its last one: its restart position, or 0 when that lies past its orders.
int xm_restart_order(const unsigned char* data, std::size_t size);
