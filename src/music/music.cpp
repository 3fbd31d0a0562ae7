// Background music: one tracker module streamed through DUMB into Allegro's sound output.
#include "music/music.h"

#include <allegro.h>

#include <cstdlib>

DUH* music_module = nullptr;
AL_DUH_PLAYER* music_player = nullptr;

static const char* const MUSIC_PATH = "xm/bgmusic.xm";

void init_sound_and_music()
{
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
        allegro_message("Error initialising sound system\n%s\n", allegro_error);
    std::atexit(dumb_exit);
    set_mixer_quality(0);
    dumb_register_stdfiles();
    music_module = dumb_load_xm_quick(MUSIC_PATH);
}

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
    if (music_module)
        music_player = al_start_duh(music_module, MUSIC_CHANNELS, 0, MUSIC_VOLUME, MUSIC_BUFFER_SAMPLES, MUSIC_RATE);
}

void poll_music()
{
    if (music_player)
        al_poll_duh(music_player);
}
