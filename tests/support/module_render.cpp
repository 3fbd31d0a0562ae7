// Renders a loaded module as the game's player does, one buffer at a time.
#include "module_render.h"

#include "music/music.h"
#include "music/xm_load.h"

#include <algorithm>

namespace {
constexpr int MAX_RESTARTS = 8;  // a song that stops on speed 0 at once is played again only so often
}

std::vector<short> render_as_game(DUH* module, long samples, int restart_order)
{
    std::vector<short> pcm;
    std::vector<short> buffer(MUSIC_BUFFER_SAMPLES * MUSIC_CHANNELS);
    const float delta = 65536.0f / MUSIC_RATE;
    DUH_SIGRENDERER* renderer = start_xm_renderer(module, 0, MUSIC_CHANNELS);
    for (int restarts = 0; renderer && long(pcm.size()) < samples;) {
        const long wanted = std::min<long>(MUSIC_BUFFER_SAMPLES, samples - long(pcm.size()));
        const long got = duh_render(renderer, 16, 0, MUSIC_VOLUME, delta, wanted, buffer.data());
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + std::max(got, 0L) * MUSIC_CHANNELS);
        if (got < wanted) {
            duh_end_sigrenderer(renderer);
            const bool again = restart_order >= 0 && ++restarts <= MAX_RESTARTS;
            renderer = again ? start_xm_renderer(module, restart_order, MUSIC_CHANNELS) : nullptr;
        }
    }
    if (renderer)
        duh_end_sigrenderer(renderer);
    return pcm;
}
