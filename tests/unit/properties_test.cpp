// Property tests: random key sequences through the game's flow and the real frame loop keep the title's and race's invariants.
#include "headless.h"
#include "title_view.h"
#include "core/flow.h"
#include "screens/screens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int DEFAULT_SESSIONS = 100;
constexpr int SESSION_TICK_BUDGET = 9000;  // Esc is pressed when a session has played this long

// How one random player presses keys during a session.
struct Player {
    std::mt19937 random;
    double space_chance;      // chance Space is down on a tick, when not tapping in rhythm
    int tap_period;           // 0: random Space; otherwise Space goes down every tap_period ticks
    int tap_down_ticks;       // ticks Space stays down in each rhythm period
    double menu_key_chance;   // chance Up or Down is down on a tick
    double idle_chance;       // chance per tick to start an idle stretch with no key down
    int idle_left;            // ticks left in the current idle stretch
    int determined_after;     // running ticks after which the player taps every other tick (0: never)
    int esc_at;               // session tick on which Esc goes down (0: only at the budget)
    int rounds_wanted;        // title-and-race rounds before the session stops without Esc
};

// What the session has seen so far.
struct Session {
    Player player;
    int ticks;                // session ticks played
    int running_ticks;        // running ticks in the current race
    bool esc_sent;            // Esc has been put down for some tick
    bool failed;              // an invariant broke: the session stops at the next frame
    std::string failure;
    int races;                // races entered before any Esc: each prints a walk-on trace
    int rounds;               // title-and-race rounds begun
    int races_finished;       // races whose result the player left
};

Session session;

void fail(const std::string& what)
{
    if (!session.failed)
        session.failure = what + " (session tick " + std::to_string(session.ticks) + ")";
    session.failed = true;
}

bool chance(double probability)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(session.player.random) < probability;
}

int between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(session.player.random);
}

// Draws the session's player from its seed.
void make_random_player(unsigned seed)
{
    Player& p = session.player;
    p.random.seed(seed);
    p.space_chance = std::uniform_real_distribution<double>(0.0, 0.9)(p.random);
    p.tap_period = chance(0.6) ? between(2, 12) : 0;
    p.tap_down_ticks = p.tap_period ? between(1, p.tap_period - 1) : 0;
    p.menu_key_chance = chance(0.5) ? std::uniform_real_distribution<double>(0.0, 0.3)(p.random) : 0.0;
    p.idle_chance = chance(0.5) ? 0.002 : 0.0;
    p.idle_left = 0;
    p.determined_after = chance(0.8) ? between(1, 1500) : 0;
    p.esc_at = chance(0.3) ? between(1, 6000) : 0;
    p.rounds_wanted = between(1, 3);
}

// The keys the player holds on the next tick.
TickInput choose_next_keys()
{
    Player& p = session.player;
    const int next_tick = session.ticks + 1;
    bool space;
    if (p.determined_after && current_race().phase == RacePhase::running && session.running_ticks >= p.determined_after)
        space = next_tick % 2 == 0;
    else if (p.tap_period)
        space = next_tick % p.tap_period < p.tap_down_ticks;
    else
        space = chance(p.space_chance);
    bool up = chance(p.menu_key_chance);
    bool down = chance(p.menu_key_chance);
    if (p.idle_left > 0) {
        p.idle_left--;
        space = up = down = false;
    } else if (chance(p.idle_chance)) {
        p.idle_left = between(1, 400);
    }
    const bool esc = next_tick == p.esc_at || next_tick >= SESSION_TICK_BUDGET;
    session.esc_sent = session.esc_sent || esc;
    TickInput input;
    input.space = space;
    input.up = up;
    input.down = down;
    input.quit = esc;
    return input;
}

// The ticks of each frame: sometimes none, sometimes a backlog, each with the player's keys.
int frame_ticks_left = -1;  // -1: the next frame's count is still to be drawn

bool random_tick_due()
{
    if (frame_ticks_left < 0)
        frame_ticks_left = chance(0.05) ? 0 : between(1, 40);
    if (frame_ticks_left == 0) {
        frame_ticks_left = -1;
        return false;
    }
    return true;
}

TickInput random_next_input()
{
    frame_ticks_left--;
    return choose_next_keys();
}

void random_tick_done() {}

// The session stops once an invariant broke, or once the player's last round is over.
bool random_ended()
{
    return session.failed || (session.rounds >= session.player.rounds_wanted && race_screen.is_finished());
}

const TickSource random_ticks = {random_tick_due, random_next_input, random_tick_done, random_ended};

// Checks what every tick must keep, whatever the screen.
void check_quit_flag()
{
    if (quit_requested != session.esc_sent)
        fail(quit_requested ? "quit_requested set without Esc" : "Esc went down but quit_requested stayed false");
}

// What the title must be doing, kept by the test from the keys alone: entering sets every latch, a
// tick with a key up clears its latch, a fresh Up or Down toggles the selection, a fresh Space on RUN
// ends the title.
struct TitleModel {
    int selection;
    bool up_latch, down_latch, space_latch, done;
};

TitleModel title_model;

// The title, watched.
void checked_title_enter()
{
    session.rounds++;
    title_screen.enter();
    title_model = {0, true, true, true, false};
}

bool checked_title_is_finished()
{
    const bool finished = title_screen.is_finished();
    if (finished != (quit_requested || title_model.done))
        fail("the title's is_finished disagrees with quit_requested and a fresh Space on RUN");
    return finished || session.failed;
}

void checked_title_tick(const TickInput& input)
{
    session.ticks++;
    check_quit_flag();
    TitleModel& model = title_model;
    const bool up_fresh = input.up && !model.up_latch;
    const bool down_fresh = input.down && !model.down_latch;
    const bool space_fresh = input.space && !model.space_latch;
    model.up_latch = input.up;
    model.down_latch = input.down;
    model.space_latch = model.space_latch && input.space;
    title_screen.tick(input);
    int expected = model.selection;
    if (up_fresh)
        expected = 1 - expected;
    if (down_fresh)
        expected = 1 - expected;
    model.selection = expected;
    const int shown = shown_title_selection();
    if (shown != expected)
        fail("menu selection " + std::to_string(shown) + " after a tick that should give " + std::to_string(expected));
    model.done = model.done || (space_fresh && expected == 0);
    const bool done = title_screen.is_finished() && !quit_requested;
    if (!quit_requested && done != model.done)
        fail(done ? "the title ended without a fresh Space on RUN" : "a fresh Space on RUN did not end the title");
}

void checked_title_draw()
{
    title_screen.draw();
}

const Screen checked_title = {checked_title_enter, checked_title_is_finished, checked_title_tick, checked_title_draw};

// The race, watched.
void checked_race_enter()
{
    if (!quit_requested)
        session.races++;
    race_screen.enter();
    session.running_ticks = 0;
    if (current_race().phase != RacePhase::pre_race || current_race().phase_ticks != 0 || current_race().distance != 0.0f || current_race().race_over)
        fail("the race does not start from the walk-on at distance 0");
}

bool checked_race_is_finished()
{
    const bool finished = race_screen.is_finished();
    if (finished != (quit_requested || current_race().race_over))
        fail("the race's is_finished disagrees with quit_requested and race_over");
    return finished || session.failed;
}

// The phase as its number, 0 for the walk-on to 2 for the result, for ordering and messages.
int phase_number(RacePhase phase)
{
    return static_cast<int>(phase);
}

void check_race_step(const RaceState& before, const RaceState& after, bool space_down)
{
    if (after.phase < before.phase)
        fail("the phase went back from " + std::to_string(phase_number(before.phase)) + " to " + std::to_string(phase_number(after.phase)));
    if (phase_number(after.phase) > phase_number(before.phase) + 1)
        fail("the phase skipped from " + std::to_string(phase_number(before.phase)) + " to " + std::to_string(phase_number(after.phase)));
    if (before.phase == RacePhase::pre_race && after.phase == RacePhase::running && before.phase_ticks != WALK_ON_TICKS + 1)
        fail("running began after walk-on tick " + std::to_string(before.phase_ticks));
    if (after.phase == RacePhase::pre_race && after.phase_ticks != before.phase_ticks + 1)
        fail("walk-on tick " + std::to_string(after.phase_ticks) + " follows " + std::to_string(before.phase_ticks));
    if (!(after.distance >= 0.0f && after.distance <= float(RACE_LENGTH)))
        fail("distance " + std::to_string(after.distance) + " outside 0 to 465");
    if (after.distance < before.distance)
        fail("distance fell from " + std::to_string(before.distance) + " to " + std::to_string(after.distance));
    if (!(after.speed >= 0.0f))
        fail("negative speed " + std::to_string(after.speed));
    if (!(after.boost >= 0.0f))
        fail("negative boost " + std::to_string(after.boost));
    if (after.phase == RacePhase::pre_race && after.runner.x > RUNNER_SCREEN_X)
        fail("runner at x " + std::to_string(after.runner.x) + " in the walk-on");
    if (after.phase == RacePhase::finished && after.distance != float(RACE_LENGTH))
        fail("finished at distance " + std::to_string(after.distance));
    if (before.race_over && !after.race_over)
        fail("race_over was cleared");
    if (!before.race_over && after.race_over &&
        !(before.phase == RacePhase::finished && after.phase_ticks > RESULT_SPACE_DELAY && space_down))
        fail("the race ended on result tick " + std::to_string(after.phase_ticks) +
             (space_down ? " with Space" : " without Space") + " in phase " + std::to_string(phase_number(before.phase)));
}

void checked_race_tick(const TickInput& input)
{
    session.ticks++;
    check_quit_flag();
    const RaceState before = current_race();
    const bool space_down = input.space;
    race_screen.tick(input);
    if (current_race().phase == RacePhase::running)
        session.running_ticks++;
    check_race_step(before, current_race(), space_down);
    if (!before.race_over && current_race().race_over)
        session.races_finished++;
}

void checked_race_draw()
{
    race_screen.draw();
}

const Screen checked_race = {checked_race_enter, checked_race_is_finished, checked_race_tick, checked_race_draw};

// The intro as it is, its ticks counted with the session's.
void counted_intro_tick(const TickInput& input)
{
    session.ticks++;
    check_quit_flag();
    intro_screen.tick(input);
}

void counted_intro_enter() { intro_screen.enter(); }
bool counted_intro_is_finished() { return intro_screen.is_finished(); }
void counted_intro_draw() { intro_screen.draw(); }

const Screen counted_intro = {counted_intro_enter, counted_intro_is_finished, counted_intro_tick, counted_intro_draw};

// Each walk-on prints its ticks 1, 2, ... on stdout: every race's run must be whole, except one cut by Esc.
std::string check_walk_on_trace(const std::string& trace, int races, bool quit)
{
    std::istringstream lines(trace);
    std::vector<int> run_lengths;
    std::string line;
    while (std::getline(lines, line)) {
        const int value = std::atoi(line.c_str());
        if (value == 1) {
            run_lengths.push_back(1);
        } else if (run_lengths.empty() || value != run_lengths.back() + 1) {
            return "walk-on trace line '" + line + "' does not follow " +
                   (run_lengths.empty() ? std::string("nothing") : std::to_string(run_lengths.back()));
        } else {
            run_lengths.back() = value;
        }
    }
    if (int(run_lengths.size()) != races)
        return std::to_string(run_lengths.size()) + " walk-on traces for " + std::to_string(races) + " races";
    for (std::size_t i = 0; i < run_lengths.size(); i++) {
        const bool last = i + 1 == run_lengths.size();
        if (run_lengths[i] > WALK_ON_TICKS + 1 || (run_lengths[i] != WALK_ON_TICKS + 1 && !(last && quit)))
            return "walk-on trace " + std::to_string(i + 1) + " counts to " + std::to_string(run_lengths[i]);
    }
    return "";
}

// Plays the game's flow, the intro and then title and race in turn, until the player's rounds are done or Esc.
void play_session(unsigned seed, int& races_finished)
{
    session = Session{};
    make_random_player(seed);
    frame_ticks_left = -1;
    quit_requested = false;
    ::testing::internal::CaptureStdout();
    run_game({&counted_intro, &checked_title, &checked_race}, random_ticks);
    races_finished += session.races_finished;
    const std::string trace = ::testing::internal::GetCapturedStdout();
    if (!session.failed) {
        const std::string problem = check_walk_on_trace(trace, session.races, quit_requested);
        if (!problem.empty())
            fail(problem);
    }
    quit_requested = false;
}

unsigned base_seed()
{
    if (const char* text = std::getenv("TAPSPRINT_SEED"))
        return unsigned(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

int session_count()
{
    return setting_from_environment("TAPSPRINT_PROPERTY_SESSIONS", DEFAULT_SESSIONS);
}

class Properties : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(start_headless_game(), "");
    }
};

TEST_F(Properties, RandomKeySequencesKeepTheTitleAndRaceInvariants)
{
    const unsigned seed = base_seed();
    const int sessions = session_count();
    std::printf("property seed %u, %d sessions (repeat with TAPSPRINT_SEED=%u)\n", seed, sessions, seed);
    std::fflush(stdout);
    int races_finished = 0;
    int quits = 0;
    for (int i = 0; i < sessions; i++) {
        const unsigned session_seed = seed + unsigned(i);
        play_session(session_seed, races_finished);
        quits += session.esc_sent ? 1 : 0;
        ASSERT_FALSE(session.failed) << "session " << i << " (seed " << session_seed << "): " << session.failure;
    }
    std::printf("%d races finished and left, %d sessions ended by Esc\n", races_finished, quits);
    if (sessions >= 20) {
        EXPECT_GT(races_finished, 0) << "no sequence finished a race: the players are too weak to test the result";
        EXPECT_GT(quits, 0) << "no sequence pressed Esc";
    }
}

}  // namespace
