// The race rules tick by tick: the walk-on script, the sprint and the result display, fed input records.
#include "rules/race_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

RaceState race_state;  // the race under test, as the game's first race starts it
std::string trace;     // the trace lines its ticks asked for, each with its line break

// Stands in for the game's race screen: it runs the rules for one tick and gathers the trace text
// they ask for, so the walk-on test can compare the whole trace as one string.
void tick(const TickInput& input)
{
    const RaceEffects effects = tick_race(race_state, input);
    if (!effects.trace_line.empty())
        trace += effects.trace_line + "\n";
}

class RaceRules : public ::testing::Test {
protected:
    // The race state is a global shared by the tests, and enter_race leaves last_whole_distance
    // and step_divider as they were. Both are zeroed here, or a test would depend on the races run
    // before it. Tests that play several cases call this again by hand, because the framework runs
    // it only once per test.
    void SetUp() override
    {
        race_state.last_whole_distance = 0;
        race_state.step_divider = 0;
        enter_race(race_state);
        trace.clear();
    }

    // Runs the whole walk-on so the next tick is running tick 1.
    static void skip_walk_on()
    {
        // The walk-on lasts 721 ticks and its last tick still reports pre_race; the phase becomes
        // running only within the following tick, which also counts as the first tick of the race
        // time.
        for (int i = 0; i < 721; i++)
            tick(TickInput{});
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on even
        // after this fails.
        ASSERT_EQ(race_state.phase, RacePhase::pre_race);
    }

    static void tick_with_space(bool down)
    {
        TickInput input;
        input.space = down;
        tick(input);
    }

    // Plays running ticks with Space down on ticks where pressed(t) is true, until the finish
    // or a limit; returns the running tick on which the race finished (0 if it did not).
    static int run_until_finished(const std::function<bool(int)>& pressed, int limit = 5000)
    {
        // Ticks are numbered from 1, so that 0 is free to mean "did not finish". Called straight
        // after skip_walk_on, t equals the race's own tick count.
        for (int t = 1; t <= limit; t++) {
            tick_with_space(pressed(t));
            if (race_state.phase == RacePhase::finished)
                return t;
        }
        return 0;
    }
};

// One way of tapping Space and the result it must give. The shown time is the finishing tick over
// 60 ticks a second in six significant digits: 101 / 60 gives 1.68333, 102 / 60 gives 1.7.
struct PressPattern {
    const char* name;
    std::function<bool(int)> pressed;
    int finishing_tick;
    const char* shown_time;
};

TEST_F(RaceRules, PressPatternsFinishOnTheirTicksAndShowTheirTimes)
{
    // The odd pattern finishes one tick after the even one because its press on tick 1 does not
    // count: the latch is still set from the walk-on. Its first real press comes on tick 3 instead
    // of tick 2, and from there it is the same race one tick later.
    const std::vector<PressPattern> patterns = {
        {"down on even running ticks", [](int t) { return t % 2 == 0; }, 101, "1.68333"},
        {"down on odd running ticks", [](int t) { return t % 2 == 1; }, 102, "1.7"},
        {"down on every fourth running tick", [](int t) { return t % 4 == 0; }, 782, "13.0333"},
    };
    for (const PressPattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        SetUp();
        skip_walk_on();
        EXPECT_EQ(run_until_finished(pattern.pressed), pattern.finishing_tick);
        // Exact equality holds because the finish sets the distance back to the race's length,
        // however far the last step went past it.
        EXPECT_EQ(race_state.distance, 465.0f);
        EXPECT_EQ(race_state.race_ticks, float(pattern.finishing_tick));
        EXPECT_EQ(race_time_text(race_state.race_ticks), pattern.shown_time);
        EXPECT_EQ(race_state.runner.frame, FINISH_POSE);
        // The finishing tick itself is not part of the result display, whose count starts with the
        // next tick.
        EXPECT_EQ(race_state.phase_ticks, 0);
    }
}

// The released tick clears the latch so the next one is a fresh press. The boost becomes 0.025,
// the speed is lifted from 0 to 0.1, gains the boost to reach 0.125 and loses 0.01, and the runner
// moves by the resulting 0.115.
TEST_F(RaceRules, FirstPressFromStandstillFollowsTheBoostArithmetic)
{
    skip_walk_on();
    tick_with_space(false);
    tick_with_space(true);
    EXPECT_FLOAT_EQ(race_state.boost, 0.025f);
    EXPECT_FLOAT_EQ(race_state.speed, 0.115f);
    EXPECT_FLOAT_EQ(race_state.distance, 0.115f);
}

TEST_F(RaceRules, ASinglePressMovesTheSameWhetherReleasedOrHeld)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "released at once");
        SetUp();
        skip_walk_on();
        tick_with_space(false);
        tick_with_space(true);
        // The boost fades through 0.015 and 0.005 to 0, so the speed goes 0.115, 0.120, 0.115,
        // 0.105 and then drops by 0.01 a tick. The steps add up to 0.955 well within 200 ticks,
        // and holding Space adds nothing to them.
        for (int t = 0; t < 200; t++)
            tick_with_space(held);
        EXPECT_NEAR(race_state.distance, 0.955f, 1e-5f);
        EXPECT_EQ(race_state.speed, 0.0f);
        EXPECT_EQ(race_state.boost, 0.0f);
        EXPECT_EQ(race_state.run_frame, 0) << "less than a pixel never advances the run cycle";
    }
}

TEST_F(RaceRules, OnlyFreshPressesBoost)
{
    struct Case {
        const char* name;
        std::vector<bool> space;  // Space on running ticks 1, 2, ...
        float boost_after;
    };
    // The expected boosts come from 0.025 a press less 0.01 a tick. In "two presses" the first
    // boost falls to 0.015 on the released tick and to 0.005 on the next, where the second press
    // lifts it to 0.03.
    const std::vector<Case> cases = {
        {"press on the first running tick", {true}, 0.0f},
        {"held since the walk-on", {true, true, true}, 0.0f},
        {"held, released, pressed", {true, false, true}, 0.025f},
        {"pressed then held", {false, true, true, true}, 0.025f - 0.02f},
        {"two presses", {false, true, false, true}, 0.025f - 0.02f + 0.025f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        skip_walk_on();
        for (bool down : c.space)
            tick_with_space(down);
        EXPECT_NEAR(race_state.boost, c.boost_after, 1e-6f);
    }
}

// The sprint's rules, one running tick in single precision, in their order: the boost decays, a fresh
// press adds to it and gets the runner going, the boost adds to the speed, the speed decays, the runner
// moves, and only a distance past the race's length finishes.
struct SprintModel {
    float distance = 0.0f;
    float speed = 0.0f;
    float boost = 0.0f;
    bool latch = true;  // Space held since the walk-on is no press
    bool finished = false;

    // The order matters to the last bit. The boost decays before a press adds to it, so a new
    // press passes its full 0.025 to the speed on the same tick. The constants are single
    // precision, since double arithmetic would round differently.
    void tick(bool space)
    {
        boost = std::max(boost - 0.01f, 0.0f);
        if (space && !latch) {
            boost = boost + 0.025f;
            // This is a floor, not an addition: it starts a standing or very slow runner and
            // leaves one already faster than 0.1 unchanged.
            speed = std::max(speed, 0.1f);
        }
        // Updated only after the press has been judged, so that the test above compares this
        // tick's key with the previous tick's.
        latch = space;
        speed = speed + boost;
        speed = std::max(speed - 0.01f, 0.0f);
        distance = distance + speed;
        if (distance > 465.0f) {
            distance = 465.0f;
            finished = true;
        }
    }
};

// The float's bit pattern, copied with memcpy because reading it through a pointer of another type
// is undefined behaviour. Unlike ==, comparing patterns also tells 0.0 from -0.0.
std::uint32_t bits(float value)
{
    std::uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// The whole state, bit for bit, on every running tick: a last-bit difference in the speed can move the
// runner a whole pixel later on, so nearly equal is not enough.
TEST_F(RaceRules, EveryRunningTickFollowsTheRulesBitForBit)
{
    const std::vector<std::pair<const char*, std::function<bool(int)>>> patterns = {
        {"down on even running ticks", [](int t) { return t % 2 == 0; }},
        {"down two ticks of every three", [](int t) { return t % 3 != 0; }},
        {"down on every fourth running tick", [](int t) { return t % 4 == 0; }},
        {"a burst, a pause, a burst", [](int t) { return (t < 40 && t % 2 == 0) || (t > 120 && t % 3 == 0); }},
    };
    for (const auto& [name, pressed] : patterns) {
        SCOPED_TRACE(name);
        SetUp();
        skip_walk_on();
        SprintModel model;
        bool followed = true;
        // Stops at the first difference, since later ticks would only repeat the same failure. The
        // 2000 ticks leave ample room: the slow pattern of one tick in four finishes on tick 782.
        for (int t = 1; t <= 2000 && followed && !model.finished; t++) {
            tick_with_space(pressed(t));
            model.tick(pressed(t));
            if (bits(race_state.boost) != bits(model.boost) || bits(race_state.speed) != bits(model.speed) ||
                bits(race_state.distance) != bits(model.distance) ||
                (race_state.phase == RacePhase::finished) != model.finished) {
                // Nine significant digits are enough to tell any two different floats apart, so a
                // last-bit difference shows in the message.
                ADD_FAILURE() << std::setprecision(9) << "running tick " << t << ": boost " << race_state.boost
                              << ", speed " << race_state.speed << ", distance " << race_state.distance
                              << "; by the rules " << model.boost << ", " << model.speed << ", " << model.distance;
                followed = false;
            }
        }
        EXPECT_TRUE(model.finished || !followed) << "the pattern reaches the finish";
    }
}

// Reaching the race's length exactly is not yet the finish: only a distance past it is.
TEST_F(RaceRules, ExactlyTheRaceLengthIsNotYetTheFinish)
{
    skip_walk_on();
    // With no speed or boost, the released tick leaves the distance at exactly 465 and clears the
    // latch. The press after it moves the runner 0.115, which takes the distance past the length.
    race_state.distance = 465.0f;
    tick_with_space(false);
    EXPECT_EQ(race_state.phase, RacePhase::running);
    EXPECT_EQ(race_state.distance, 465.0f);
    tick_with_space(true);
    EXPECT_EQ(race_state.phase, RacePhase::finished) << "a press from there finishes";
}

TEST_F(RaceRules, WithoutPressesTheRaceNeverEnds)
{
    skip_walk_on();
    EXPECT_EQ(run_until_finished([](int) { return false; }, 3000), 0);
    EXPECT_EQ(race_state.distance, 0.0f);
    EXPECT_EQ(race_state.speed, 0.0f);
    // The race clock runs while the runner stands still.
    EXPECT_EQ(race_state.race_ticks, 3000.0f);
}

TEST_F(RaceRules, SteadyRunnerAdvancesTheRunCycleEvery21Ticks)
{
    skip_walk_on();
    race_state.speed = 2.0f;  // two pixels a tick, held up by a steady boost
    race_state.boost = 0.02f;
    std::vector<int> advances;
    std::vector<int> frames;
    int last_frame = race_state.run_frame;
    for (int t = 1; t <= 200 && race_state.phase != RacePhase::finished; t++) {
        // Renewed before every tick to hold the speed: the tick takes 0.01 off the boost, adds the
        // remaining 0.01 to the speed and then takes 0.01 off the speed. At two pixels a tick, 200
        // ticks cover about 400 pixels, short of the finish.
        race_state.boost = 0.02f;
        tick_with_space(false);
        if (race_state.run_frame != last_frame) {
            advances.push_back(t);
            last_frame = race_state.run_frame;
            frames.push_back(last_frame);
        }
    }
    // Fatal, because the next check reads the first element and would run off an empty list.
    ASSERT_GE(advances.size(), 3u);
    EXPECT_EQ(advances[0], 1);
    for (std::size_t i = 1; i < advances.size(); i++)
        EXPECT_EQ(advances[i] - advances[i - 1], 21);
    // A whole cycle of eight frames, then round again from the first.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));
}

TEST_F(RaceRules, FrameHoldRunsDownAndGoesNegativeWhileStanding)
{
    skip_walk_on();
    race_state.distance = 10.5f;  // a new whole distance: the first tick advances
    tick_with_space(false);
    EXPECT_EQ(race_state.run_frame, 1);
    EXPECT_EQ(race_state.frame_hold, 30);
    for (int t = 0; t < 40; t++)
        tick_with_space(false);
    // The hold drops by one a tick, from 30 to -10 over 40 ticks. A hold that has run out does not
    // advance the cycle by itself; the whole distance must also have changed, and here it stays at
    // 10.
    EXPECT_EQ(race_state.frame_hold, -10);
    EXPECT_EQ(race_state.run_frame, 1);
}

TEST_F(RaceRules, ResultDisplayPosesAndTheSpaceThatEndsIt)
{
    skip_walk_on();
    ASSERT_EQ(run_until_finished([](int t) { return t % 2 == 0; }), 101);
    struct Step {
        int phase_ticks;
        bool space;
        int runner_frame;
        bool race_over;
    };
    // Space is ignored up to result tick 160, so the presses on ticks 1 and 160 do nothing. The
    // finish pose lasts through tick 120 and the set pose starts on tick 121.
    const std::vector<Step> steps = {
        {1, true, FINISH_POSE, false},    {120, false, FINISH_POSE, false}, {121, false, SET_POSE, false},
        {160, true, SET_POSE, false},     {161, false, SET_POSE, false},    {162, true, SET_POSE, true},
    };
    for (const Step& step : steps) {
        // Runs with Space up to the tick just before the step, so that the step's own tick is the
        // one with its key. For neighbouring steps such as 160 and 161 it runs nothing.
        while (race_state.phase_ticks < step.phase_ticks - 1)
            tick_with_space(false);
        tick_with_space(step.space);
        SCOPED_TRACE("result tick " + std::to_string(step.phase_ticks));
        EXPECT_EQ(race_state.phase_ticks, step.phase_ticks);
        EXPECT_EQ(race_state.runner.frame, step.runner_frame);
        EXPECT_EQ(race_state.race_over, step.race_over);
        EXPECT_EQ(race_is_over(race_state), step.race_over);
    }
    EXPECT_EQ(race_state.distance, 465.0f);
}

TEST_F(RaceRules, SpaceHeldThroughTheFinishEndsTheResultOnTick161)
{
    skip_walk_on();
    // Space stays down from tick 96 through the finish. The result still ends on tick 161, the
    // first on which Space counts, so a held key is enough and no fresh press is needed.
    ASSERT_EQ(run_until_finished([](int t) { return t % 2 == 0 || t > 95; }), 101);
    int ticks = 0;
    // The limit keeps a display that does not end from hanging the test.
    while (!race_state.race_over && ticks < 500) {
        tick_with_space(true);
        ticks++;
    }
    EXPECT_EQ(race_state.phase_ticks, 161);
}

// Where both figures stand, and in which frame, once the given walk-on tick has run.
struct WalkOnMoment {
    int tick;
    int runner_x;
    int runner_frame;
    int companion_x;
    int companion_frame;
};

TEST_F(RaceRules, WalkOnScriptAtTheTicksWhereSomethingChanges)
{
    // The first race of a run of the program (step_divider starts at 0).
    const std::vector<WalkOnMoment> moments = {
        {1, -6, 1, -100, 0},   {7, -6, 1, -100, 0},   {8, -5, 2, -100, 0},   {70, 2, 1, -100, 0},
        {71, 2, 1, -6, 1},     {77, 3, 2, -5, 2},     {84, 4, 3, -4, 3},     {264, 27, 2, 21, 0},
        {269, 27, 2, 22, 1},   {378, 27, 2, 38, 1},   {400, 27, 2, 38, 1},   {401, 27, 2, 38, 4},
        {440, 27, 2, 38, 4},   {441, 27, 2, 38, 5},   {547, 27, 2, 38, 5},   {548, 28, 3, 38, 5},
        {608, 38, 5, 38, 5},   {650, 38, 5, 38, 5},   {651, 38, 9, -100, 5}, {721, 38, 9, -100, 5},
    };
    // Index of the next moment to check. The table must be in rising tick order, as a row out of
    // order would hold back those after it.
    std::size_t next = 0;
    for (int t = 1; t <= 721; t++) {
        tick(TickInput{});
        EXPECT_LE(race_state.runner.x, RUNNER_SCREEN_X);
        if (next < moments.size() && moments[next].tick == t) {
            const WalkOnMoment& m = moments[next++];
            SCOPED_TRACE("walk-on tick " + std::to_string(t));
            EXPECT_EQ(race_state.phase_ticks, t);
            EXPECT_EQ(race_state.runner.x, m.runner_x);
            EXPECT_EQ(race_state.runner.frame, m.runner_frame);
            EXPECT_EQ(race_state.companion.x, m.companion_x);
            EXPECT_EQ(race_state.companion.frame, m.companion_frame);
        }
    }
    // Every walk-on tick traces its own number on a line, from 1 to 721.
    std::ostringstream expected;
    for (int t = 1; t <= 721; t++)
        expected << t << "\n";
    EXPECT_EQ(trace, expected.str());
    EXPECT_EQ(race_state.phase, RacePhase::pre_race);
    TickInput space;
    space.space = true;
    tick(space);
    EXPECT_EQ(trace, expected.str()) << "a running tick adds nothing to the trace";
    EXPECT_EQ(race_state.phase, RacePhase::running);
    EXPECT_EQ(race_state.race_ticks, 1.0f);
}

TEST_F(RaceRules, RunnerReachesTheLineByTick608InTheFirstRaceAndEarlierLater)
{
    // Plays one whole walk-on from a race just entered and returns the first tick with the runner
    // at his place, or 0 if he does not get there, which fails the lower bound below.
    auto tick_reaching_line = []() {
        int reached = 0;
        for (int t = 1; t <= 721; t++) {
            tick(TickInput{});
            if (!reached && race_state.runner.x == RUNNER_SCREEN_X)
                reached = t;
        }
        return reached;
    };
    EXPECT_EQ(tick_reaching_line(), 608);
    for (int divider = 0; divider < 6; divider++) {
        // Set before entering, as enter_race carries it over. The value left by an earlier race
        // shifts the walk-on's steps by a few ticks, so each start from 0 to 5 is tried.
        race_state.step_divider = divider;
        enter_race(race_state);
        const int reached = tick_reaching_line();
        SCOPED_TRACE("step_divider " + std::to_string(divider));
        EXPECT_GE(reached, 603);
        EXPECT_LE(reached, 608);
        EXPECT_LT(reached, 649);
    }
}

TEST_F(RaceRules, EnterResetsEverythingButTheTwoCarriedFields)
{
    skip_walk_on();
    ASSERT_EQ(run_until_finished([](int t) { return t % 2 == 0; }), 101);
    // Set by hand because the race has finished but its result display has not ended; otherwise
    // the flag would already be false and its reset would go untested.
    race_state.race_over = true;
    const int whole = race_state.last_whole_distance;
    const int divider = race_state.step_divider;
    enter_race(race_state);
    const RaceState& r = race_state;
    EXPECT_EQ(r.phase, RacePhase::pre_race);
    EXPECT_EQ(r.phase_ticks, 0);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_EQ(r.speed, 0.0f);
    EXPECT_EQ(r.boost, 0.0f);
    EXPECT_TRUE(r.space_latch);
    EXPECT_EQ(r.run_frame, 0);
    EXPECT_EQ(r.frame_hold, 0);
    EXPECT_EQ(r.race_ticks, 0.0f);
    EXPECT_EQ(r.runner.x, -100);
    EXPECT_EQ(r.runner.frame, 0);
    EXPECT_EQ(r.companion.x, -100);
    EXPECT_EQ(r.companion.frame, 0);
    EXPECT_FALSE(r.race_over);
    EXPECT_EQ(r.last_whole_distance, whole);
    EXPECT_EQ(r.step_divider, divider);
    // Shows that the carried distance differs from a reset one; with 0 the check that it was kept
    // would prove nothing.
    EXPECT_GT(whole, 0);
}

TEST_F(RaceRules, SecondRaceAdvancesTheRunCycleOnItsFirstRunningTick)
{
    skip_walk_on();
    ASSERT_EQ(run_until_finished([](int t) { return t % 2 == 0; }), 101);
    enter_race(race_state);
    skip_walk_on();
    // The runner has not moved, but the whole distance 0 differs from the one left by the first
    // race. That counts as a change, so the cycle advances at once and the stored distance becomes
    // 0.
    tick_with_space(false);
    EXPECT_EQ(race_state.distance, 0.0f);
    EXPECT_EQ(race_state.run_frame, 1);
    EXPECT_EQ(race_state.frame_hold, 30);
    EXPECT_EQ(race_state.last_whole_distance, 0);
}

}  // namespace
