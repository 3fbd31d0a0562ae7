// The music's own state and operations that only tests reach: defined in src/music/music.cpp, which
// declares them in no header of the game's, so that nothing else in the game can come to use them.
#pragma once

#include "music/music.h"

#include <aldumb.h>

extern DUH* music_module;            // MUSIC_PATH's module, or nullptr when it could not be loaded
extern AL_DUH_PLAYER* music_player;  // the one player streaming the module, or nullptr

// Stops and releases the current player, if any.
void stop_music();
// Stops the current player, if any, and starts the module again from its restart position.
void continue_music();
