// Renders a loaded module as the game's player does, for the tests and tools that listen to modules.
#pragma once

#include <dumb.h>

#include <vector>

// Up to `samples` samples of the module from its start, rendered as the game's player renders them
// (mono, MUSIC_RATE, MUSIC_VOLUME, 16-bit, one MUSIC_BUFFER_SAMPLES buffer at a time); fewer when
// the module ends, none when DUMB cannot start it.
std::vector<short> render_as_game(DUH* module, long samples);
