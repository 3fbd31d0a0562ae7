// Races as replay files: the keys held on every tick and what the game must do, played through the real screens.
#pragma once

#include <string>
#include <vector>

// What the file says the game does after one tick: an event ("intro ends", "walk-on ends", "finish",
// "quit") or a value to compare ("time 1.68333", "distance 0.955", "pose run 7", "picture 1a2b3c4d").
struct ReplayExpectation {
    std::string what;
    int line;  // where the file says it
};

// One tick of a replay: the keys held on it and what follows it.
struct ReplayTick {
    bool space, up, down, esc;
    int line;
    std::vector<ReplayExpectation> after;
};

struct Replay {
    std::vector<ReplayTick> ticks;
    std::string error;  // "" when the file was read; otherwise its line and what is wrong there
};

// Reads a replay file's text (the format is described in tests/replays/README.md).
Replay read_replay(const std::string& text);

// Plays a replay as the game's main does, from a fresh run of the program: the intro, then title and
// race until Esc or the end of the file, each through run_screen, one tick a frame, key[] set from
// the file before each tick. Needs headless Allegro, back_buffer, screen and the pictures. Returns ""
// when the game does what the file says and the file ends where a race screen does; otherwise the
// first tick where the game and the file part, and how.
std::string play_replay(const Replay& replay);

// What a value expectation would say of the game now ("time 1.68333", "pose walk 9", "picture ..."),
// for writing a replay: kind is "time", "distance", "pose" or "picture".
std::string replay_value_now(const std::string& kind);
