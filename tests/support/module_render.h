// Renders a loaded module as the game's player does, for the tests and tools that listen to modules.
#pragma once

#include <dumb.h>

#include <vector>

// Up to `samples` samples of the module from its start, rendered as the game's player renders them
// (mono, MUSIC_RATE, MUSIC_VOLUME, 16-bit, one MUSIC_BUFFER_SAMPLES buffer at a time). Where the song
// ends (a speed-0 row) it goes on from restart_order as in the game, at most a few times; with
// restart_order -1 it stops there. None when DUMB cannot start it.
std::vector<short> render_as_game(DUH* module, long samples, int restart_order = -1);
