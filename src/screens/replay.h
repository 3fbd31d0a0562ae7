// Whole runs of the game as replay files: the keys held on every tick and what the game must do, read,
// played through the game's flow and checked as it goes, or written down as a player plays.
#pragma once

#include "core/tick_input.h"

#include <cstdio>
#include <string>
#include <vector>

constexpr int MAX_REPLAY_TICKS = 3 * 60 * 60 * TICKS_PER_SECOND;  // three hours of play: a longer file is refused
constexpr std::size_t MAX_REPLAY_FILE_BYTES = 16u << 20;  // a larger file is refused before it is read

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

// Reads a replay file's text (the format is described in tests/replays/README.md). Any text at all
// gives either ticks or one error naming the line.
Replay read_replay(const std::string& text);

// How fast a replay plays: at the timer's pace on the display, as the game runs, or one tick a frame
// as fast as the machine goes (headless tests).
enum class ReplayPace {
    timer,
    one_tick_a_frame,
};

// Plays a replay as the game runs, from a fresh run of the program: the game's flow through
// run_screen, each tick's input taken from the file. Returns "" when the game does what the file
// says and the file ends where a race screen does (or where Esc ends the game); otherwise the first
// tick where the game and the file part, and how.
std::string play_replay(const Replay& replay, ReplayPace pace);

// What a value expectation would say of the game now ("time 1.68333", "pose walk 9", "picture ..."),
// for writing a replay: kind is "time", "distance", "pose" or "picture".
std::string replay_value_now(const std::string& kind);

// Plays the game with the player's keys, as it is played without a record, and writes every tick to
// out in the replay format, with the events the game brings (the screens' ends, the walk-on's end,
// the finish, Esc) as expectations, a line at a time, so that what was played up to a crash is kept.
// The file ends with the tick on which the player quit.
void play_and_record(std::FILE* out);
