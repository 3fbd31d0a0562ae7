// libFuzzer target: any bytes through the game's module path: header widening, the XM check, DUMB's reader and player.
#include "music/music.h"
#include "music/xm_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int SECONDS_PLAYED = 3;
constexpr int MAX_RESTARTS = 8;  // a song that stops on speed 0 at once is played again only so often

// Plays the module as the game's player does (mono, 22000 Hz, the game's volume), one buffer at a
// time; where the song stops on a speed-0 row, it starts again from restart_order, as in the game.
void play_module(DUH* module, int restart_order)
{
    DUH_SIGRENDERER* renderer = start_xm_renderer(module, 0, MUSIC_CHANNELS);
    std::vector<short> buffer(MUSIC_BUFFER_SAMPLES * MUSIC_CHANNELS);
    const float delta = 65536.0f / MUSIC_RATE;
    long played = 0;
    for (int restarts = 0; renderer && played < long(SECONDS_PLAYED) * MUSIC_RATE;) {
        const long got = duh_render(renderer, 16, 0, MUSIC_VOLUME, delta, MUSIC_BUFFER_SAMPLES, buffer.data());
        played += got;
        if (got < MUSIC_BUFFER_SAMPLES) {
            duh_end_sigrenderer(renderer);
            renderer = ++restarts <= MAX_RESTARTS ? start_xm_renderer(module, restart_order, MUSIC_CHANNELS) : nullptr;
        }
    }
    if (renderer)
        duh_end_sigrenderer(renderer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string fault;
    DUH* module = load_checked_xm(data, size, fault);
    if (module) {
        play_module(module, xm_restart_order(data, size));
        unload_duh(module);
    }
    return 0;
}
