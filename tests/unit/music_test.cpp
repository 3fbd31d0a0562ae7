// The music's operations (music.h): safe without a module or a player, one player per restart, and
// where the song goes on after it stops on a speed-0 row.
#include "headless.h"
#include "music_internals.h"
#include "music/music.h"
#include "music/xm_check.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class Music : public HeadlessTest {};

// Bytes of heap in use: a player that was never released keeps its stream buffers here.
long heap_in_use()
{
    return long(mallinfo2().uordblks);
}

TEST_F(Music, MusicOperationsAreSafeWithoutModuleOrPlayer)
{
    DUH* kept = music_module;
    music_module = nullptr;
    stop_music();
    restart_music();
    EXPECT_EQ(music_player, nullptr);
    poll_music();
    restart_music();
    stop_music();
    EXPECT_EQ(music_player, nullptr);
    music_module = kept;
}

// Sound and the game's module, started once for all the tests that play it.
void start_sound_once()
{
    static bool sound_started = false;
    if (!sound_started) {
        init_sound_and_music();  // loads xm/bgmusic.xm from the build folder
        sound_started = true;
    }
}

TEST_F(Music, TwoRestartsLeaveOnePlayer)
{
    start_sound_once();
    ASSERT_NE(music_module, nullptr) << "the generated module loads";
    if (heap_in_use() == 0)
        GTEST_SKIP() << "heap accounting is not available under this allocator (valgrind, sanitizers)";
    restart_music();
    ASSERT_NE(music_player, nullptr);
    for (int frame = 0; frame < 20; frame++)
        poll_music();
    const long with_one_player = heap_in_use();
    for (int restarts = 0; restarts < 5; restarts++) {
        restart_music();
        ASSERT_NE(music_player, nullptr);
        for (int frame = 0; frame < 20; frame++)
            poll_music();
    }
    // One player streams 4096 samples through buffers of several kilobytes; five forgotten
    // players would hold tens of kilobytes more.
    EXPECT_LT(std::labs(heap_in_use() - with_one_player), 2048L) << "each restart released the previous player";
    stop_music();
    EXPECT_EQ(music_player, nullptr);
    EXPECT_LT(heap_in_use(), with_one_player - 4096) << "stopping released the last player";
}

// The order the player now plays, or -1 without one.
int playing_order()
{
    DUH_SIGRENDERER* renderer = music_player ? al_duh_get_sigrenderer(music_player) : nullptr;
    return renderer ? dumb_it_sr_get_current_order(duh_get_it_sigrenderer(renderer)) : -1;
}

// Where the song stops on a speed-0 row the game goes on from the module's restart position, which
// for the game's module lies past its first order, while a new race starts it from its first.
TEST_F(Music, AfterItsSpeedZeroStopTheSongGoesOnFromItsRestartPosition)
{
    start_sound_once();
    ASSERT_NE(music_module, nullptr) << "the generated module loads";
    std::ifstream file("xm/bgmusic.xm", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    const int restart = xm_restart_order(bytes.data(), bytes.size());
    ASSERT_GT(restart, 0) << "the module restarts from its first order, which shows nothing";
    restart_music();
    ASSERT_NE(music_player, nullptr);
    EXPECT_EQ(playing_order(), 0);
    continue_music();
    ASSERT_NE(music_player, nullptr);
    EXPECT_EQ(playing_order(), restart);
    restart_music();
    EXPECT_EQ(playing_order(), 0);
    stop_music();
}

}  // namespace
