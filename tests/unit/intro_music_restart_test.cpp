// The intro's entry forgets the ticks the timer counted while the music started again, not only those before.
#include "core/game.h"
#include "headless.h"
#include "music_internals.h"
#include "screens/screens.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

constexpr int TICKS_WHILE_OPENING = 5;  // what the timer counts while the sound device opens the stream

// A sound device slow to open a stream: the timer counts ticks meanwhile. Allegro's own function
// does the rest.
extern "C" AUDIOSTREAM* play_audio_stream(int len, int bits, int stereo, int freq, int vol, int pan)
{
    using Open = AUDIOSTREAM* (*)(int, int, int, int, int, int);
    static const Open allegro_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "play_audio_stream"));
    pending_ticks += TICKS_WHILE_OPENING;
    return allegro_open ? allegro_open(len, bits, stereo, freq, vol, pan) : nullptr;
}

namespace {

TEST(IntroEntry, TicksCountedWhileTheMusicRestartsAreForgotten)
{
    start_headless_allegro();
    init_sound_and_music();  // loads xm/bgmusic.xm from the build folder
    ASSERT_NE(music_module, nullptr) << "the generated module loads";
    pending_ticks = 0;
    restart_music();
    ASSERT_EQ(pending_ticks, TICKS_WHILE_OPENING) << "the stream was not opened through the slow device";
    ASSERT_NE(music_player, nullptr);

    pending_ticks = 2;  // counted during start-up
    intro_screen.enter();
    EXPECT_NE(music_player, nullptr) << "the intro's entry starts the music";
    EXPECT_EQ(pending_ticks, 0) << "the intro keeps ticks counted while the music restarted";
    stop_music();
}

}  // namespace
