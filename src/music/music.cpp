// Background music: one tracker module streamed through DUMB into Allegro's sound output.
#include "music/music.h"

#include "formats/data_files.h"
#include "music/xm_check.h"
#include "music/xm_load.h"
#include "platform/platform.h"

#include <aldumb.h>
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The module and its player, and stop_music and continue_music below, are the game's own: no other
// part of it names them. Only the tests reach them, through tests/support/music_internals.h.
DUH* music_module = nullptr;          // MUSIC_PATH's module, or nullptr when it could not be loaded
AL_DUH_PLAYER* music_player = nullptr;  // the one player streaming the module, or nullptr

static int restart_order = 0;  // where the song goes on after its end

// Reads, checks and loads the module; one line on standard error if it is there but refused.
static DUH* load_music_module()
{
    std::vector<unsigned char> bytes;
    const FileProblem file = read_data_file(MUSIC_PATH, MUSIC_MAX_BYTES, bytes);
    if (file.kind == FileError::missing)
        return nullptr;
    std::string fault = file.phrase;
    DUH* module = file.kind == FileError::none ? load_checked_xm(bytes.data(), bytes.size(), fault) : nullptr;
    if (!module)
        std::fprintf(stderr, "tapsprint: music off: %s %s\n", MUSIC_PATH, fault.c_str());
    else
        restart_order = xm_restart_order(bytes.data(), bytes.size());
    return module;
}

// A player of the module from the given order, or nullptr.
static AL_DUH_PLAYER* start_player(int order)
{
    DUH_SIGRENDERER* renderer = music_module ? start_xm_renderer(music_module, order, MUSIC_CHANNELS) : nullptr;
    if (!renderer)
        return nullptr;
    AL_DUH_PLAYER* player = al_duh_encapsulate_sigrenderer(renderer, MUSIC_VOLUME, MUSIC_BUFFER_SAMPLES, MUSIC_RATE);
    if (!player)
        duh_end_sigrenderer(renderer);
    return player;
}

void init_sound_and_music()
{
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
        allegro_message("Error initialising sound system\n%s\n", allegro_error);
    std::atexit(dumb_exit);
    set_mixer_quality(0);
    music_module = load_music_module();
}

// Stops and releases the current player, if any.
void stop_music()
{
    if (music_player) {
        al_stop_duh(music_player);
        music_player = nullptr;
    }
}

void restart_music()
{
    stop_music();
    music_player = start_player(0);
}

// Stops the current player, if any, and starts the module again from its restart position: where the
// song goes on after stopping on a speed-0 row, as after its last order.
void continue_music()
{
    stop_music();
    music_player = start_player(restart_order);
}

void poll_music()
{
    // The player ends only where the song stopped on a speed-0 row; it goes on as after its last order.
    if (music_player && al_poll_duh(music_player) != 0)
        continue_music();
}
