// The game's module renderer (xm_load.h): where a song that stops on a speed-0 row ends, and where it goes on.
#include "music/music.h"
#include "music/xm_check.h"
#include "music/xm_load.h"
#include "xm_fixture.h"

#include <dumb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Samples at 22000 Hz in one tick of a module at the given BPM (a tick is 2.5 s / BPM).
long tick_samples(int bpm)
{
    return MUSIC_RATE * 5 / (2 * bpm);
}

// Renders like the game's player, a buffer at a time, until the render ends or max_samples are done.
// Returns how many samples were rendered and the loudest of them.
std::pair<long, int> render_until_end(DUH_SIGRENDERER* renderer, long max_samples)
{
    std::vector<short> buffer(MUSIC_BUFFER_SAMPLES);
    long done = 0;
    int peak = 0;
    while (done < max_samples) {
        const long got = duh_render(renderer, 16, 0, MUSIC_VOLUME, 65536.0f / MUSIC_RATE, MUSIC_BUFFER_SAMPLES, buffer.data());
        for (long i = 0; i < got; i++)
            peak = std::max(peak, std::abs(int(buffer[i])));
        done += got;
        if (got < MUSIC_BUFFER_SAMPLES)
            break;
    }
    return {done, peak};
}

// A song that stops on F00 (speed 0) would hold that row, silent, for ever. The game's renderer ends
// there instead, so that the player reports the end and the game starts the song again from its
// restart position, as after its last order.
TEST(MusicRenderer, ASpeedZeroRowEndsTheSongWhereItStartsAgain)
{
    TinyModule song;
    song.channels = 1;
    song.orders = 2;
    song.order_table = {0, 1};
    song.restart = 1;
    song.speed = 3;
    // Order 0 plays C-4 and three empty rows; order 1 plays E-4, an empty row, then F00.
    song.patterns = {{4, {0x83, 49, 1, 0x80, 0x80, 0x80}}, {4, {0x83, 53, 1, 0x80, 0x98, 15, 0, 0x80}}};
    const Bytes bytes = write(song);
    std::string fault;
    DUH* module = load_checked_xm(bytes.data(), bytes.size(), fault);
    ASSERT_NE(module, nullptr) << fault;
    const long tick = tick_samples(song.bpm);

    DUH_SIGRENDERER* from_start = start_xm_renderer(module, 0, MUSIC_CHANNELS);
    ASSERT_NE(from_start, nullptr);
    const auto [first_pass, first_peak] = render_until_end(from_start, 10 * MUSIC_RATE);
    duh_end_sigrenderer(from_start);
    EXPECT_NEAR(first_pass, (4 + 2) * 3 * tick, tick) << "the song did not end on its F00 row";
    EXPECT_GT(first_peak, 0);

    const int restart = xm_restart_order(bytes.data(), bytes.size());
    EXPECT_EQ(restart, 1);
    DUH_SIGRENDERER* again = start_xm_renderer(module, restart, MUSIC_CHANNELS);
    ASSERT_NE(again, nullptr);
    const auto [second_pass, second_peak] = render_until_end(again, 10 * MUSIC_RATE);
    duh_end_sigrenderer(again);
    EXPECT_NEAR(second_pass, 2 * 3 * tick, tick) << "the song did not go on from its restart position";
    EXPECT_GT(second_peak, 0) << "silent after the restart";
    unload_duh(module);

    // A restart position past the orders means the first order, where the player goes too.
    song.restart = 2;
    const Bytes past = write(song);
    EXPECT_EQ(xm_restart_order(past.data(), past.size()), 0);
}

}  // namespace
