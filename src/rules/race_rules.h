// The race's rules: its phases, its figures, its state and what one tick does to it; the C++ library alone.
#pragma once

#include "core/tick_input.h"
#include "formats/layout.h"  // RACE_LENGTH: the race is as long as the background's track

#include <string>

enum class RacePhase {
    pre_race = 0,  // the scripted walk-on; Space is ignored
    running = 1,   // Space drives the runner; the race time counts
    finished = 2,  // the result is shown; Space after a delay ends the screen
};

constexpr int OFF_PICTURE = -100;  // an Actor's x when it is not in the picture

// A figure on screen.
struct Actor {
    int x;      // left edge in back-buffer pixels; OFF_PICTURE is off the picture
    int frame;  // index into the figure's sprite family
};

constexpr int RUNNER_SCREEN_X = 38;          // where the runner stands while the background scrolls
constexpr int WALK_ON_TICKS = 720;           // the walk-on lasts until phase_ticks passes this
constexpr int RESULT_SPACE_DELAY = 160;      // Space ends the result display only after this many ticks
constexpr int SET_POSE = 9;                  // walk_frames index of the crouched set pose
constexpr int FINISH_POSE = 7;               // run_frames index shown as the runner crosses the line

// The race's state. Every value here is the one enter leaves, except the two kept from race to race,
// which start a run of the program at these values.
struct RaceState {
    RacePhase phase = RacePhase::pre_race;  // current phase
    int phase_ticks = 0;          // ticks counted in pre_race, then again from 0 in finished
    float distance = 0.0f;        // distance run in background pixels (and the scroll offset); at most 465
    float speed = 0.0f;           // distance added per tick; never negative
    float boost = 0.0f;           // amount added to speed per tick; never negative
    bool space_latch = true;      // Space was down at the last running tick: the first one never boosts
    int run_frame = 0;            // run-cycle position 0 to 7
    int frame_hold = 0;           // ticks left before the runner is drawn standing; goes negative while standing
    int last_whole_distance = 0;  // whole distance when run_frame last advanced; kept from race to race
    float race_ticks = 0.0f;      // running ticks so far: the race time in ticks
    Actor runner = {OFF_PICTURE, 0};     // frame indexes walk_frames (7 selects run_frames[7] when finished)
    Actor companion = {OFF_PICTURE, 0};  // frame indexes companion_frames
    bool race_over = false;       // the player has left the result display
    int step_divider = 0;         // 0 to 5, paces the runner's last walk-on steps; kept from race to race
};

// What a race tick asks of the game around the rules.
struct RaceEffects {
    std::string trace_line;  // a line for standard output, at once ("" for none): the walk-on's tick count
};

// The start of a race: every field as a new race has it, but the two kept from race to race.
void enter_race(RaceState& race);

// One tick of the race with what the player does in it: the walk-on, the sprint or the result.
RaceEffects tick_race(RaceState& race, const TickInput& input);

// The race's own end: the player has left the result display.
bool race_is_over(const RaceState& race);

// The race time as the game shows it: race_ticks / 60 in a stream's default float format.
std::string race_time_text(float race_ticks);
