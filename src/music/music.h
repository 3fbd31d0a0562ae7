// Background music: one tracker module, repeated without end and restarted from the beginning after every race.
#pragma once

#include <cstddef>

constexpr int MUSIC_CHANNELS = 1;           // mono
// DUMB's gain: 1.0 is as loud as a well-made module plays without clipping; the tune sits well below.
constexpr float MUSIC_VOLUME = 0.2f;
// Samples a channel DUMB renders at once into the sound stream, about 0.19 s at MUSIC_RATE: the
// more, the rarer (and the longer) the renders poll_music makes.
constexpr int MUSIC_BUFFER_SAMPLES = 4096;
constexpr int MUSIC_RATE = 22000;           // output rate in Hz
constexpr std::size_t MUSIC_MAX_BYTES = std::size_t(16) * 1024 * 1024;  // a larger module is refused

// Installs digital sound (one message if that fails) and loads MUSIC_PATH's module if check_xm_bytes
// accepts it; a module that is there but refused (not a regular file, too large, broken) gets one
// line on standard error and the game stays silent.
void init_sound_and_music();
// Stops the current player, if any, and starts the module again from its first row.
void restart_music();
// Keeps the player's stream fed; called once per frame. Where the song stops on a speed-0 row, the
// music starts again from the module's restart position, as it does after the song's last order.
void poll_music();
