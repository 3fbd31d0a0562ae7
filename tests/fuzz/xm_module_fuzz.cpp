// libFuzzer target: any bytes through the game's module path, the XM check, then DUMB's reader and player.
#include "music/music.h"
#include "music/xm_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int SECONDS_PLAYED = 3;

// Plays the module as the game's player does (mono, 22000 Hz, the game's volume), one buffer at a time.
void play_module(DUH* module)
{
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(module, 0, MUSIC_CHANNELS, 0);
    if (!renderer)
        return;
    std::vector<short> buffer(MUSIC_BUFFER_SAMPLES * MUSIC_CHANNELS);
    const float delta = 65536.0f / MUSIC_RATE;
    for (long played = 0; played < long(SECONDS_PLAYED) * MUSIC_RATE; played += MUSIC_BUFFER_SAMPLES)
        if (duh_render(renderer, 16, 0, MUSIC_VOLUME, delta, MUSIC_BUFFER_SAMPLES, buffer.data()) < MUSIC_BUFFER_SAMPLES)
            break;
    duh_end_sigrenderer(renderer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string fault;
    DUH* module = load_checked_xm(data, size, fault);
    if (module) {
        play_module(module);
        unload_duh(module);
    }
    return 0;
}
