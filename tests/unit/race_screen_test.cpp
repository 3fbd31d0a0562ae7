// The race screen around its rules: the walk-on's trace on standard output, and Esc in any phase.
#include "headless.h"
#include "screens/screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

class RaceScreen : public HeadlessTest {
protected:
    // Runs the whole walk-on (its trace is swallowed) so the next tick is running tick 1.
    static void skip_walk_on()
    {
        ::testing::internal::CaptureStdout();
        for (int i = 0; i < 721; i++)
            race_screen.tick(TickInput{});
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(current_race().phase, RacePhase::pre_race);
    }

    static void tick_with_space(bool down)
    {
        TickInput input;
        input.space = down;
        race_screen.tick(input);
    }

    // Plays running ticks with Space down on ticks where pressed(t) is true, until the finish
    // or a limit; returns the running tick on which the race finished (0 if it did not).
    static int run_until_finished(const std::function<bool(int)>& pressed, int limit = 5000)
    {
        for (int t = 1; t <= limit; t++) {
            tick_with_space(pressed(t));
            if (current_race().phase == RacePhase::finished)
                return t;
        }
        return 0;
    }
};

// The rules ask for the walk-on's tick count; the screen writes it to standard output during the tick.
TEST_F(RaceScreen, TheWalkOnTraceGoesToStandardOutputTickByTick)
{
    forget_earlier_races();
    race_screen.enter();
    for (int t = 1; t <= 3; t++) {
        ::testing::internal::CaptureStdout();
        race_screen.tick(TickInput{});
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::to_string(t) + "\n");
    }
    ::testing::internal::CaptureStdout();
    for (int t = 4; t <= 721; t++)
        race_screen.tick(TickInput{});
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    tick_with_space(false);
    ASSERT_EQ(current_race().phase, RacePhase::running);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "running ticks write nothing";
}

// Brings a freshly entered race to a point of one of its phases.
struct RacePoint {
    const char* name;
    std::function<void()> reach;
    RacePhase phase;
};

TEST_F(RaceScreen, QuitFinishesTheRaceInAnyPhase)
{
    const auto walk_on_ticks = [](int n) {
        ::testing::internal::CaptureStdout();
        for (int i = 0; i < n; i++)
            race_screen.tick(TickInput{});
        ::testing::internal::GetCapturedStdout();
    };
    const auto sprint_to_finish = [] {
        skip_walk_on();
        ASSERT_GT(run_until_finished([](int t) { return t % 2 == 1; }), 0);
    };
    const std::vector<RacePoint> points = {
        {"walk-on, first tick", [] {}, RacePhase::pre_race},
        {"walk-on, halfway", [&] { walk_on_ticks(360); }, RacePhase::pre_race},
        {"walk-on, last tick", [] { skip_walk_on(); }, RacePhase::pre_race},
        {"running, mid-race",
         [] {
             skip_walk_on();
             run_until_finished([](int t) { return t % 2 == 1; }, 60);
         },
         RacePhase::running},
        {"result, just finished", sprint_to_finish, RacePhase::finished},
        {"result, accepting Space",
         [&] {
             sprint_to_finish();
             for (int i = 0; i < RESULT_SPACE_DELAY + 5; i++)
                 tick_with_space(false);
         },
         RacePhase::finished},
    };
    for (const RacePoint& point : points) {
        SCOPED_TRACE(point.name);
        quit_requested = false;
        race_screen.enter();
        point.reach();
        ASSERT_EQ(current_race().phase, point.phase);
        EXPECT_FALSE(race_screen.is_finished()) << "the race ends by itself here";
        quit_requested = true;
        EXPECT_TRUE(race_screen.is_finished());
        quit_requested = false;
    }
}

}  // namespace
