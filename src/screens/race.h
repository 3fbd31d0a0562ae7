// The race: its phases, its figures and the one record its rules and its drawing share.
#pragma once

#include "formats/layout.h"  // RACE_LENGTH: the race is as long as the background's track

#include <string>

enum class RacePhase {
    pre_race = 0,  // the scripted walk-on; Space is ignored
    running = 1,   // Space drives the runner; the race time counts
    finished = 2,  // the result is shown; Space after a delay ends the screen
};

// A figure on screen.
struct Actor {
    int x;      // left edge in back-buffer pixels; -100 is off the picture
    int frame;  // index into the figure's sprite family
};

constexpr int RUNNER_SCREEN_X = 38;          // where the runner stands while the background scrolls
constexpr int WALK_ON_TICKS = 720;           // the walk-on lasts until phase_ticks passes this
constexpr int RESULT_SPACE_DELAY = 160;      // Space ends the result display only after this many ticks
constexpr int SET_POSE = 9;                  // walk_frames index of the crouched set pose
constexpr int FINISH_POSE = 7;               // run_frames index shown as the runner crosses the line

struct RaceState {
    RacePhase phase;          // current phase
    int phase_ticks;          // ticks counted in pre_race, then again from 0 in finished
    float distance;           // distance run in background pixels (and the scroll offset); at most 465
    float speed;              // distance added per tick; never negative
    float boost;              // amount added to speed per tick; never negative
    bool space_latch;         // Space was down at the last running tick
    int run_frame;            // run-cycle position 0 to 7
    int frame_hold;           // ticks left before the runner is drawn standing; goes negative while standing
    int last_whole_distance;  // whole distance when run_frame last advanced; kept from race to race
    float race_ticks;         // running ticks so far: the race time in ticks
    Actor runner;             // frame indexes walk_frames (7 selects run_frames[7] when finished)
    Actor companion;          // frame indexes companion_frames
    bool race_over;           // the player has left the result display
    int step_divider;         // 0 to 5, paces the runner's last walk-on steps; kept from race to race
};

extern RaceState race_state;  // the race now running (or last run), read by the rules and the drawing

// The race time as the game shows it: race_ticks / 60 in a stream's default float format.
std::string race_time_text(float race_ticks);

// Draws race_state into back_buffer: the race screen's draw operation.
void race_draw();
