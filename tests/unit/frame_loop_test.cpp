// The frame loop: ticks before draws, backlogs, Esc, finished-on-entry and the enlargement.
#include "core/game.h"
#include "headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A screen that writes down what the loop asks of it.
std::vector<std::string> calls;
int ticks_seen = 0;
int finish_after_ticks = 0;        // is_finished once this many ticks have run (0: never by itself)
int extra_ticks_on_tick = 0;       // on this tick, the timer "fires" during the backlog
int extra_ticks_count = 0;
bool finished_on_entry = false;

void probe_enter() { calls.push_back("enter"); }
bool probe_is_finished()
{
    return quit_requested || finished_on_entry || (finish_after_ticks > 0 && ticks_seen >= finish_after_ticks);
}
std::vector<TickInput> inputs_seen;
void probe_tick(const TickInput& input)
{
    ticks_seen++;
    inputs_seen.push_back(input);
    calls.push_back("tick");
    if (ticks_seen == extra_ticks_on_tick)
        pending_ticks += extra_ticks_count;
}
void probe_draw()
{
    calls.push_back("draw");
    clear_to_color(back_buffer, makecol(ticks_seen * 10 % 256, 40, 200));
}

const Screen probe_screen = {probe_enter, probe_is_finished, probe_tick, probe_draw};

// A screen that shows whatever is in the back buffer for exactly one frame.
int pattern_frames = 0;
void pattern_enter() {}
bool pattern_is_finished() { return pattern_frames++ > 0; }
void pattern_tick(const TickInput&) {}
void pattern_draw() {}
const Screen pattern_screen = {pattern_enter, pattern_is_finished, pattern_tick, pattern_draw};

class FrameLoop : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        if (!back_buffer)
            back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
        if (!display)
            display = create_bitmap(DISPLAY_WIDTH, DISPLAY_HEIGHT);
        screen = display;
        calls.clear();
        inputs_seen.clear();
        ticks_seen = 0;
        finish_after_ticks = 0;
        extra_ticks_on_tick = 0;
        extra_ticks_count = 0;
        finished_on_entry = false;
    }
    static BITMAP* display;
};
BITMAP* FrameLoop::display = nullptr;

std::vector<std::string> expected_calls(std::initializer_list<std::pair<const char*, int>> runs)
{
    std::vector<std::string> out;
    for (const auto& run : runs)
        for (int i = 0; i < run.second; i++)
            out.push_back(run.first);
    return out;
}

TEST_F(FrameLoop, BacklogIsWorkedOffBeforeOneDraw)
{
    pending_ticks = 30;  // the main thread was held up for a second
    finish_after_ticks = 30;
    run_screen(probe_screen);
    EXPECT_EQ(calls, expected_calls({{"enter", 1}, {"tick", 30}, {"draw", 1}}));
    EXPECT_EQ(pending_ticks, 0);
}

TEST_F(FrameLoop, TicksArrivingDuringTheBacklogRunInTheSameFrame)
{
    pending_ticks = 5;
    extra_ticks_on_tick = 3;
    extra_ticks_count = 4;
    finish_after_ticks = 9;
    run_screen(probe_screen);
    EXPECT_EQ(calls, expected_calls({{"enter", 1}, {"tick", 9}, {"draw", 1}}));
}

// After a long pause (the machine suspended, the game stopped with Ctrl+Z) the timer delivers
// every missed tick at once; at most two seconds of them are worked off, all in one frame.
TEST_F(FrameLoop, BacklogLongerThanTwoSecondsIsCutToTwoSeconds)
{
    struct Case {
        const char* what;
        int pending;      // pending ticks when the frame begins
        int burst_on;     // on this tick the timer adds burst ticks (0: never)
        int burst;
        int ticks_run;    // ticks the first frame must run
    };
    const Case cases[] = {
        {"one tick", 1, 0, 0, 1},
        {"just under two seconds", 59, 0, 0, 59},
        {"exactly two seconds", 60, 0, 0, 60},
        {"one tick over", 61, 0, 0, 60},
        {"a 19 s pause", 570, 0, 0, 60},
        {"a day", 30 * 86400, 0, 0, 60},
        {"the pause lands during a short backlog", 5, 2, 570, 2 + 60},
        {"a short burst during a backlog is worked off whole", 5, 3, 4, 9},
        {"a burst that just fits", 10, 1, 51, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        pending_ticks = c.pending;
        extra_ticks_on_tick = c.burst_on;
        extra_ticks_count = c.burst;
        // Finished after the first frame: count the ticks of that frame alone.
        finish_after_ticks = 1;
        run_screen(probe_screen);
        EXPECT_EQ(calls, expected_calls({{"enter", 1}, {"tick", c.ticks_run}, {"draw", 1}}));
        EXPECT_EQ(pending_ticks, 0);
    }
}

TEST_F(FrameLoop, FinishingTickStillLetsTheFramesRemainingTicksRun)
{
    pending_ticks = 6;
    finish_after_ticks = 2;
    run_screen(probe_screen);
    EXPECT_EQ(calls, expected_calls({{"enter", 1}, {"tick", 6}, {"draw", 1}}));
    EXPECT_EQ(pending_ticks, 0);
}

TEST_F(FrameLoop, EscSeenOnATickSetsQuitAndTheFrameCompletes)
{
    pending_ticks = 4;
    key[KEY_ESC] = 1;
    run_screen(probe_screen);
    EXPECT_TRUE(quit_requested);
    EXPECT_EQ(calls, expected_calls({{"enter", 1}, {"tick", 4}, {"draw", 1}}));
}

// The keyboard's state, read by scancode, reaches the screen as the tick's input; Esc as quit.
TEST_F(FrameLoop, EachTickIsHandedTheKeysDownAsItRuns)
{
    struct Case {
        const char* what;
        int scancode;  // the one key held
        bool space, up, down, quit;
    };
    const Case cases[] = {
        {"Space", KEY_SPACE, true, false, false, false},
        {"Up", KEY_UP, false, true, false, false},
        {"Down", KEY_DOWN, false, false, true, false},
        {"Esc", KEY_ESC, false, false, false, true},
        {"Left, which the game never reads", KEY_LEFT, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        key[c.scancode] = 1;
        pending_ticks = 2;
        finish_after_ticks = 2;
        run_screen(probe_screen);
        ASSERT_EQ(inputs_seen.size(), 2u);
        for (const TickInput& input : inputs_seen) {
            EXPECT_EQ(input.space, c.space);
            EXPECT_EQ(input.up, c.up);
            EXPECT_EQ(input.down, c.down);
            EXPECT_EQ(input.quit, c.quit);
        }
        EXPECT_EQ(quit_requested, c.quit);
        key[c.scancode] = 0;
    }
}

TEST_F(FrameLoop, ScreenFinishedOnEntryIsOnlyEntered)
{
    for (bool by_quit : {false, true}) {
        SCOPED_TRACE(by_quit ? "quit already requested" : "finished by its own state");
        SetUp();
        finished_on_entry = !by_quit;
        quit_requested = by_quit;
        pending_ticks = 3;
        run_screen(probe_screen);
        EXPECT_EQ(calls, expected_calls({{"enter", 1}}));
        EXPECT_EQ(pending_ticks, 3) << "pending ticks are left for the next screen";
    }
}

TEST_F(FrameLoop, DisplayIsTheBackBufferEnlargedEightTimes)
{
    pending_ticks = 1;
    finish_after_ticks = 1;
    run_screen(probe_screen);
    // Give the back buffer a distinct pattern and show it once more.
    for (int y = 0; y < BUFFER_HEIGHT; y++)
        for (int x = 0; x < BUFFER_WIDTH; x++)
            putpixel(back_buffer, x, y, makecol(x * 3, y * 4, (x * y) % 256));
    pattern_frames = 0;
    clear_to_color(display, makecol(255, 0, 0));
    run_screen(pattern_screen);
    int mismatches = 0;
    for (int y = 0; y < DISPLAY_HEIGHT; y++)
        for (int x = 0; x < DISPLAY_WIDTH; x++)
            if (getpixel(display, x, y) != getpixel(back_buffer, x / DISPLAY_SCALE, y / DISPLAY_SCALE))
                mismatches++;
    EXPECT_EQ(mismatches, 0);
}

// A screen that finishes once the timer thread has stopped and every tick it counted has run.
std::atomic<bool> timer_done{false};
bool drained_is_finished() { return timer_done && pending_ticks == 0; }
const Screen drained_screen = {probe_enter, drained_is_finished, probe_tick, probe_draw};

// Rounds of the threaded timer test. Memcheck runs one thread at a time, so that every tick costs
// the spinning loop a whole time slice: it asks for fewer with TAPSPRINT_TIMER_ROUNDS.
int timer_rounds()
{
    return std::max(1, setting_from_environment("TAPSPRINT_TIMER_ROUNDS", 40));
}

// The timer calls tick_handler on a thread of its own, while the loop works ticks off: each tick
// it counts is run exactly once (none lost, none twice), and it runs nothing of the screen itself.
TEST_F(FrameLoop, TicksCountedOnTheTimersThreadRunExactlyOnce)
{
    const int fired = MAX_BACKLOG_TICKS - 1;  // fewer than a backlog that would be cut
    const int rounds = timer_rounds();
    for (int round = 0; round < rounds; round++) {
        SCOPED_TRACE(round);
        calls.clear();
        ticks_seen = 0;
        pending_ticks = 0;
        timer_done = false;
        // Ticks come at uneven moments, many of them while the loop is running earlier ones.
        std::thread timer([fired, round] {
            for (int i = 0; i < fired; i++) {
                tick_handler();
                std::this_thread::sleep_for(std::chrono::microseconds((i * 7 + round * 13) % 300));
            }
            timer_done = true;
        });
        run_screen(drained_screen);
        timer.join();
        ASSERT_EQ(ticks_seen, fired);
        ASSERT_EQ(std::count(calls.begin(), calls.end(), "tick"), fired);
    }
}

}  // namespace
