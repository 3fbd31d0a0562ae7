// Renders a loaded module as the game's player does, one buffer at a time.
#include "module_render.h"

#include "music/music.h"

#include <algorithm>

std::vector<short> render_as_game(DUH* module, long samples)
{
    std::vector<short> pcm;
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(module, 0, MUSIC_CHANNELS, 0);
    if (!renderer)
        return pcm;
    std::vector<short> buffer(MUSIC_BUFFER_SAMPLES * MUSIC_CHANNELS);
    const float delta = 65536.0f / MUSIC_RATE;
    while (long(pcm.size()) < samples) {
        const long wanted = std::min<long>(MUSIC_BUFFER_SAMPLES, samples - long(pcm.size()));
        const long got = duh_render(renderer, 16, 0, MUSIC_VOLUME, delta, wanted, buffer.data());
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * MUSIC_CHANNELS);
        if (got < wanted)
            break;
    }
    duh_end_sigrenderer(renderer);
    return pcm;
}
