// module_probe DIR: plays DIR/xm/bgmusic.xm through the game's music code and reports how loud it is.
#include "module_render.h"
#include "music_internals.h"

#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// Renders the loaded module the way the game's player does (mono, 22000 Hz, volume 0.2)
// and returns the root mean square level of `seconds` of it, as a fraction of full scale.
static double rendered_level(DUH* module, int seconds, bool& clipped)
{
    const std::vector<short> pcm = render_as_game(module, long(seconds) * MUSIC_RATE);
    double sum = 0.0;
    clipped = false;
    for (short s : pcm) {
        sum += double(s) * s;
        clipped = clipped || s == 32767 || s == -32768;
    }
    return pcm.empty() ? 0.0 : std::sqrt(sum / double(pcm.size())) / 32768.0;
}

int main(int argc, char** argv)
{
    if (argc != 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: module_probe DIR (DIR/xm/bgmusic.xm is played)\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    init_sound_and_music();
    if (!music_module) {
        std::printf("not loaded\n");
        return 1;
    }
    restart_music();
    restart_music();
    if (!music_player) {
        std::printf("no player\n");
        return 1;
    }
    for (int frame = 0; frame < 200; frame++)
        poll_music();
    stop_music();
    bool clipped = false;
    const double level = rendered_level(music_module, 10, clipped);
    std::printf("loaded, played; rms %.4f%s\n", level, clipped ? ", clipped" : "");
    return level > 0.005 ? 0 : 1;
}
