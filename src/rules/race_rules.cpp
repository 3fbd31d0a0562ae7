// The race rules: the scripted walk-on, the Space-driven sprint and the result display.
#include "rules/race_rules.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The walk-on's cues, in walk-on ticks: each stage runs from its FIRST to its LAST tick.
constexpr int RUNNER_WALK_IN_END = 269;        // the runner walks in from the first tick to this one
constexpr int RUNNER_WALK_TICKS_PER_STEP = 8;  // one pixel, and one frame of the walk cycle, per so many ticks
constexpr int STARTER_WALK_IN_FIRST = 71;      // the starter walks in
constexpr int STARTER_WALK_IN_LAST = 379;
constexpr int STARTER_WALK_TICKS_PER_STEP = 7;
constexpr int WALK_IN_START_X = -6;            // both walk in from just off the left edge
constexpr int PISTOL_RAISED_FIRST = 401;       // the starter raises the pistol
constexpr int PISTOL_RAISED_LAST = 439;
constexpr int PISTOL_FIRED_FIRST = 441;        // and fires it
constexpr int PISTOL_FIRED_LAST = 541;
constexpr int RUNNER_TO_LINE_FIRST = 543;      // the runner steps up to the line, one pixel every sixth tick
constexpr int RUNNER_TO_LINE_LAST = 649;
constexpr int RUNNER_TO_LINE_TICKS_PER_STEP = 6;
constexpr int SET_POSE_FIRST = 651;            // the starter has left; the runner crouches at the line
constexpr int SET_POSE_LAST = 719;             // the race starts once the walk-on passes WALK_ON_TICKS (720)
constexpr int STARTER_WALK_CYCLE_LENGTH = 4;   // companion_frames 0-3
constexpr int STARTER_PISTOL_RAISED = 4;       // companion_frames index
constexpr int STARTER_FIRING = 5;

constexpr int RESULT_SET_POSE_AFTER = 4 * TICKS_PER_SECOND;  // the runner stands in the set pose from tick 121  // the runner stands in the set pose from tick 121
constexpr float PRESS_BOOST = 0.025f;          // acceleration one fresh press adds
constexpr float START_SPEED = 0.1f;            // a press from (nearly) standing gets going at once
constexpr float DECAY = 0.01f;                 // what boost and speed lose every tick
constexpr int RUN_CYCLE_LENGTH = 8;
constexpr int FRAME_HOLD_TICKS = 30;           // a run frame is shown this long without a new advance
constexpr int FRAME_HOLD_MIN_GAP = 10;         // advances come once frame_hold has run down to this

// Six significant digits, as a stream prints a float ("%g"): without a stream, the browser's program
// is spared the stream library's locale machinery.
std::string race_time_text(float race_ticks)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(race_ticks / 60.0f));
    return text;
}

void enter_race(RaceState& race)
{
    const int kept_whole_distance = race.last_whole_distance;
    const int kept_step_divider = race.step_divider;
    race = RaceState{};
    race.last_whole_distance = kept_whole_distance;
    race.step_divider = kept_step_divider;
}

bool race_is_over(const RaceState& race)
{
    return race.race_over;
}

static void step_runner(Actor& runner)
{
    runner.frame = runner.frame % RUN_CYCLE_LENGTH + 1;
}

// One tick of the walk-on script: the runner and the starter walk in, the starter
// raises and fires the pistol, the runner steps up to the line and crouches.
static void walk_on_tick(RaceState& race, RaceEffects& effects)
{
    race.phase_ticks++;
    effects.trace_line = std::to_string(race.phase_ticks);

    const int t = race.phase_ticks;
    if (t <= RUNNER_WALK_IN_END) {
        const int target = t / RUNNER_WALK_TICKS_PER_STEP + WALK_IN_START_X;
        if (race.runner.x != target) {
            race.runner.x = target;
            step_runner(race.runner);
        }
    }

    if (t >= STARTER_WALK_IN_FIRST && t <= STARTER_WALK_IN_LAST) {
        const int target = (t - (STARTER_WALK_IN_FIRST - 1)) / STARTER_WALK_TICKS_PER_STEP + WALK_IN_START_X;
        if (race.companion.x != target) {
            race.companion.x = target;
            race.companion.frame = (race.companion.frame + 1) % STARTER_WALK_CYCLE_LENGTH;
        }
    } else if (t >= PISTOL_RAISED_FIRST && t <= PISTOL_RAISED_LAST) {
        race.companion.frame = STARTER_PISTOL_RAISED;
    } else if (t >= PISTOL_FIRED_FIRST && t <= PISTOL_FIRED_LAST) {
        race.companion.frame = STARTER_FIRING;
    } else if (t >= RUNNER_TO_LINE_FIRST && t <= RUNNER_TO_LINE_LAST) {
        race.step_divider = (race.step_divider + 1) % RUNNER_TO_LINE_TICKS_PER_STEP;
        if (race.step_divider == 0 && race.runner.x <= RUNNER_SCREEN_X - 1) {
            race.runner.x += 1;
            step_runner(race.runner);
        }
    } else if (t >= SET_POSE_FIRST && t <= SET_POSE_LAST) {
        race.companion.x = OFF_PICTURE;
        race.runner.frame = SET_POSE;
    }
}

// One tick of the sprint: decay, a fresh press, movement, the finish and the run cycle.
static void running_tick(RaceState& race, bool space)
{
    race.boost = std::max(race.boost - DECAY, 0.0f);
    if (space) {
        if (!race.space_latch) {
            race.boost = race.boost + PRESS_BOOST;
            race.speed = std::max(race.speed, START_SPEED);
            race.space_latch = true;
        }
    } else {
        race.space_latch = false;
    }
    race.speed = race.speed + race.boost;
    race.speed = std::max(race.speed - DECAY, 0.0f);
    race.distance = race.distance + race.speed;
    if (race.distance > RACE_LENGTH) {
        race.distance = RACE_LENGTH;
        race.phase = RacePhase::finished;
        race.runner.frame = FINISH_POSE;
        race.phase_ticks = 0;
    }

    const int whole = static_cast<int>(race.distance);
    if (whole == race.last_whole_distance || race.frame_hold > FRAME_HOLD_MIN_GAP) {
        race.frame_hold--;
    } else {
        race.last_whole_distance = whole;
        race.run_frame = (race.run_frame + 1) % RUN_CYCLE_LENGTH;
        race.frame_hold = FRAME_HOLD_TICKS;
    }
    race.race_ticks = race.race_ticks + 1.0f;
}

static void result_tick(RaceState& race, bool space)
{
    race.phase_ticks++;
    if (race.phase_ticks > RESULT_SET_POSE_AFTER)
        race.runner.frame = SET_POSE;
    if (race.phase_ticks > RESULT_SPACE_DELAY && space)
        race.race_over = true;
}

RaceEffects tick_race(RaceState& race, const TickInput& input)
{
    RaceEffects effects;
    if (race.phase == RacePhase::pre_race && race.phase_ticks > WALK_ON_TICKS) {
        race.phase = RacePhase::running;
        effects.race_started = true;
    }
    switch (race.phase) {
    case RacePhase::pre_race:
        walk_on_tick(race, effects);
        break;
    case RacePhase::running:
        running_tick(race, input.space);
        effects.race_finished = race.phase == RacePhase::finished;
        break;
    case RacePhase::finished:
        result_tick(race, input.space);
        break;
    }
    return effects;
}
