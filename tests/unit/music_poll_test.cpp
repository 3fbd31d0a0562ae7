// The music as the frame loop keeps it going: a song that stops on a speed-0 row goes on from its restart position.
#include "headless.h"
#include "music_internals.h"
#include "xm_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// A sound device that takes every buffer at once. Without a sound card the test's stream would take
// only its first buffer and the song would never be heard to its end; these two replace Allegro's
// for the music player, so that every poll renders the next buffer.
extern "C" void* get_audio_stream_buffer(AUDIOSTREAM*)
{
    static short buffer[MUSIC_BUFFER_SAMPLES * 2];
    return buffer;
}

extern "C" void free_audio_stream_buffer(AUDIOSTREAM*) {}

namespace {

// The order the player now plays and how far into the song it is, or -1 without a player.
int playing_order()
{
    DUH_SIGRENDERER* renderer = music_player ? al_duh_get_sigrenderer(music_player) : nullptr;
    return renderer ? dumb_it_sr_get_current_order(duh_get_it_sigrenderer(renderer)) : -1;
}

long playing_position()
{
    DUH_SIGRENDERER* renderer = music_player ? al_duh_get_sigrenderer(music_player) : nullptr;
    return renderer ? long(duh_sigrenderer_get_position(renderer)) : -1;
}

// A song of two orders that stops on F00 in its second, whose restart position is that second
// order: after its first pass it must only ever play order 1.
Bytes stopping_song()
{
    TinyModule song;
    song.channels = 1;
    song.orders = 2;
    song.order_table = {0, 1};
    song.restart = 1;
    song.speed = 1;
    song.patterns = {{4, {0x83, 49, 1, 0x80, 0x80, 0x80}}, {4, {0x83, 53, 1, 0x80, 0x98, 15, 0, 0x80}}};
    return write(song);
}

TEST(MusicPoll, ASongThatStopsOnSpeedZeroGoesOnFromItsRestartPosition)
{
    start_headless_allegro();
    char pattern[] = "/tmp/musicpoll.XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    std::filesystem::create_directory(folder / "xm");
    const Bytes bytes = stopping_song();
    std::ofstream(folder / "xm" / "bgmusic.xm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    init_sound_and_music();
    std::filesystem::current_path(was);
    std::filesystem::remove_all(folder);
    ASSERT_NE(music_module, nullptr) << "the song loads";

    restart_music();
    ASSERT_NE(music_player, nullptr) << "no player: no sound output here";
    EXPECT_EQ(playing_order(), 0);
    // The frame loop's polls, until the song has stopped on its F00 row and started again (its
    // position falls back) twice: once after its first pass, once after order 1.
    int restarts = 0;
    long last_position = playing_position();
    for (int poll = 0; poll < 1000 && restarts < 2; poll++) {
        poll_music();
        const long position = playing_position();
        if (position < last_position) {
            restarts++;
            EXPECT_EQ(playing_order(), 1) << "restart " << restarts << " went back to order " << playing_order();
        }
        last_position = position;
    }
    EXPECT_EQ(restarts, 2) << "the song did not stop and start again";
    stop_music();
}

}  // namespace
