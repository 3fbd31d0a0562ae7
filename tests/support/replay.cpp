// Races as replay files: the keys held on every tick and what the game must do, played through the real screens.
#include "replay.h"

#include "core/game.h"
#include "music/music.h"
#include "screens/race.h"
#include "screens/screens.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace {

// The events a tick can bring; every other expectation is a value.
const char* const EVENTS[] = {"intro ends", "title ends", "race ends", "walk-on ends", "finish", "quit"};

// The whole phrase has to match: "finish" is an event, "finish now" is not.
bool is_event(const std::string& what)
{
    return std::find(std::begin(EVENTS), std::end(EVENTS), what) != std::end(EVENTS);
}

// One tick's keys from a word such as "-", "space" or "space+up"; false for an unknown key.
bool read_keys(const std::string& word, ReplayTick& tick)
{
    tick.space = tick.up = tick.down = tick.esc = false;
    if (word == "-")
        return true;
    std::stringstream names(word);
    // Splitting at '+' gives "space" and "up" for "space+up". A leading '+' gives an empty name,
    // which is refused as unknown.
    for (std::string name; std::getline(names, name, '+');) {
        if (name == "space")
            tick.space = true;
        else if (name == "up")
            tick.up = true;
        else if (name == "down")
            tick.down = true;
        else if (name == "esc")
            tick.esc = true;
        else
            return false;
    }
    return true;
}

// The replay being played and how far it has got.
struct Player {
    // Borrowed from play_replay's caller, so it is good only while that call runs.
    const Replay* replay = nullptr;
    const Screen* screen = nullptr;  // the real screen run_screen is running through the wrapper
    const char* screen_name = "";
    std::size_t next = 0;            // the file's next tick
    int screen_ticks = 0;            // ticks of the current screen so far
    bool quit_before_tick = false;   // quit_requested before the frame loop looked at this tick's Esc
    bool tick_taken = false;         // this frame's one tick has been given
    std::string parted;              // where the game and the file parted; "" while they agree
};

Player player;

// Takes the index as an argument because replay_tick has already moved player.next on when it
// reports. Index 0 is written as "tick 1".
std::string where(std::size_t tick_index)
{
    const ReplayTick& tick = player.replay->ticks[tick_index];
    return "tick " + std::to_string(tick_index + 1) + " (" + player.screen_name + " tick " +
           std::to_string(player.screen_ticks) + ", line " + std::to_string(tick.line) + ")";
}

// Only the first difference is kept, since later ones may merely follow from it.
void part(const std::string& how)
{
    if (player.parted.empty())
        player.parted = how;
}

std::uint32_t picture_checksum()
{
    std::uint32_t hash = 2166136261u;  // FNV-1a over every pixel's red, green and blue
    for (int y = 0; y < back_buffer->h; y++)
        for (int x = 0; x < back_buffer->w; x++) {
            // The colour is taken apart with getr, getg and getb so that the sum does not depend
            // on how the bitmap orders its components or on the unused byte of a 32-bit pixel.
            const int pixel = getpixel(back_buffer, x, y);
            for (int level : {getr(pixel), getg(pixel), getb(pixel)}) {
                hash ^= std::uint32_t(level);
                hash *= 16777619u;
            }
        }
    return hash;
}

// The runner's sprite as the race shows it now: its family and frame.
std::string runner_pose()
{
    const RaceState& race = race_state;
    switch (race.phase) {
    case RacePhase::pre_race:
        return "walk " + std::to_string(race.runner.frame);
    // While frame_hold is above 0 the pose is run_frame + 1, so run_frame 6 reads "run 7"; once
    // the hold has run out it is "run 0".
    case RacePhase::running:
        return "run " + std::to_string(race.frame_hold > 0 ? race.run_frame + 1 : 0);
    case RacePhase::finished:
        break;
    }
    return race.runner.frame == FINISH_POSE ? "run " + std::to_string(FINISH_POSE)
                                            : "walk " + std::to_string(race.runner.frame);
}

// What the game did on the tick just run, as the file would say it.
std::vector<std::string> events_of_tick(RacePhase phase_before)
{
    std::vector<std::string> events;
    const bool race = player.screen == &race_screen;
    if (race && race_state.phase == RacePhase::pre_race && race_state.phase_ticks == WALK_ON_TICKS + 1)
        events.push_back("walk-on ends");
    if (race && phase_before != RacePhase::finished && race_state.phase == RacePhase::finished)
        events.push_back("finish");
    if (!player.quit_before_tick && quit_requested)
        events.push_back("quit");
    if (player.screen->is_finished())
        events.push_back(std::string(player.screen_name) + " ends");
    return events;
}

void replay_enter()
{
    // Only the screen's own count starts again. player.next runs on, so the next screen takes up
    // the file where the last one left it.
    player.screen_ticks = 0;
    player.screen->enter();
}

// Called once a frame: the screen goes on while the file has ticks for it.
bool replay_is_finished()
{
    if (!player.parted.empty() || player.screen->is_finished())
        return true;
    // Reached only while the real screen still wants to go on, so running out of ticks here is a
    // difference, not a normal end.
    if (player.next >= player.replay->ticks.size()) {
        part("tick " + std::to_string(player.next + 1) + ": the file ends, the game's " + player.screen_name +
             " screen goes on after its tick " + std::to_string(player.screen_ticks));
        return true;
    }
    player.tick_taken = false;
    return false;
}

// One tick a frame, its input the file's keys for it.
bool replay_tick_due()
{
    // The last condition also guards replay_next_input, which indexes the ticks without checking.
    return !player.tick_taken && player.parted.empty() && player.next < player.replay->ticks.size();
}

TickInput replay_next_input()
{
    const ReplayTick& tick = player.replay->ticks[player.next];
    player.tick_taken = true;
    // Noted before the input is handed over, so that a quit caused by this tick's Esc still counts
    // as new in events_of_tick.
    player.quit_before_tick = quit_requested;
    TickInput input;
    input.space = tick.space;
    input.up = tick.up;
    input.down = tick.down;
    input.quit = tick.esc;
    return input;
}

void replay_tick_done() {}

bool replay_ended()
{
    return !player.parted.empty();
}

const TickSource replay_ticks = {replay_tick_due, replay_next_input, replay_tick_done, replay_ended};

void replay_tick(const TickInput& input)
{
    // Has to be read before the screen's tick, which may change the phase.
    const RacePhase phase_before = race_state.phase;
    player.screen->tick(input);
    player.screen_ticks++;
    const std::size_t index = player.next++;
    const std::vector<std::string> game = events_of_tick(phase_before);
    const ReplayTick& tick = player.replay->ticks[index];
    // Events are checked both ways. First, each one the game had must be written under this tick;
    // the loop below then finds those the file claims and the game did not have.
    for (const std::string& event : game) {
        const bool said = std::any_of(tick.after.begin(), tick.after.end(),
                                      [&](const ReplayExpectation& e) { return e.what == event; });
        if (!said)
            return part(where(index) + ": the game says \"" + event + "\", the file does not");
    }
    for (const ReplayExpectation& expectation : tick.after) {
        if (is_event(expectation.what)) {
            if (std::find(game.begin(), game.end(), expectation.what) == game.end())
                return part(where(index) + ": the file says \"" + expectation.what + "\" (line " +
                            std::to_string(expectation.line) + "), the game does not");
            continue;
        }
        // The first word picks the value to rebuild: "pose run 7" asks for "pose". The full texts
        // are then compared, so "time 1.50" does not match "time 1.5".
        const std::string kind = expectation.what.substr(0, expectation.what.find(' '));
        const std::string now = replay_value_now(kind);
        if (now != expectation.what)
            return part(where(index) + ": the file says \"" + expectation.what + "\" (line " +
                        std::to_string(expectation.line) + "), the game shows \"" + now + "\"");
    }
}

void replay_draw()
{
    player.screen->draw();
}

const Screen replay_screen = {replay_enter, replay_is_finished, replay_tick, replay_draw};

void run_through_replay(const Screen& screen, const char* name)
{
    player.screen = &screen;
    player.screen_name = name;
    run_screen(replay_screen, replay_ticks);
}

}  // namespace

Replay read_replay(const std::string& text)
{
    Replay replay;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        number++;
        // Without a '#' find returns npos and substr keeps the whole line. Blank and comment lines
        // are skipped below but still counted, so reported line numbers match the file.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty())
            continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (parts[0] == "=") {
            if (replay.ticks.empty()) {
                replay.error = at + "an expectation before the first tick";
                return replay;
            }
            std::string what;
            // Joining the words with single spaces makes extra blanks in the file harmless to the
            // text comparison.
            for (std::size_t i = 1; i < parts.size(); i++)
                what += (i > 1 ? " " : "") + parts[i];
            const std::string kind = what.substr(0, what.find(' '));
            if (!is_event(what) && kind != "time" && kind != "distance" && kind != "pose" && kind != "picture") {
                replay.error = at + "unknown expectation \"" + what + "\"";
                return replay;
            }
            // Hangs on the last tick read. After "space - x3", which makes six ticks, it is
            // checked after the sixth only.
            replay.ticks.back().after.push_back({what, number});
            continue;
        }
        int repeat = 1;
        const std::string& last = parts.back();
        // A count needs keys before it and digits after the x; a lone "x3" or a bare "x" is read
        // as keys and refused.
        if (parts.size() > 1 && last.size() > 1 && last[0] == 'x' &&
            last.find_first_not_of("0123456789", 1) == std::string::npos) {
            // Read before pop_back, because last refers to the element being removed.
            repeat = std::stoi(last.substr(1));
            parts.pop_back();
        }
        std::vector<ReplayTick> group;
        for (const std::string& word : parts) {
            ReplayTick tick{};
            tick.line = number;
            if (!read_keys(word, tick)) {
                replay.error = at + "unknown keys \"" + word + "\"";
                return replay;
            }
            group.push_back(tick);
        }
        // The group repeats as a whole: "space - x2" gives space, none, space, none.
        for (int i = 0; i < repeat; i++)
            replay.ticks.insert(replay.ticks.end(), group.begin(), group.end());
    }
    return replay;
}

std::string replay_value_now(const std::string& kind)
{
    if (kind == "time")
        return "time " + race_time_text(race_state.race_ticks);
    if (kind == "distance") {
        std::ostringstream text;
        text << race_state.distance;
        return "distance " + text.str();
    }
    if (kind == "pose")
        return "pose " + runner_pose();
    if (kind == "picture") {
        // Draws first, so the checksum shows the state after the latest tick and not an earlier
        // frame. player.screen must be set, which happens once a replay has started a screen.
        player.screen->draw();
        char text[16];
        std::snprintf(text, sizeof text, "%08x", unsigned(picture_checksum()));
        return std::string("picture ") + text;
    }
    return "";
}

std::string play_replay(const Replay& replay)
{
    if (!replay.error.empty())
        return replay.error;
    // Clears the position and any difference left by an earlier replay.
    player = Player{};
    player.replay = &replay;
    quit_requested = false;
    race_state = RaceState{};  // a fresh run of the program: nothing kept from an earlier race
    run_through_replay(intro_screen, "intro");
    // The file is looked at only between rounds. If it runs out at the end of a title, the race is
    // still entered and replay_is_finished reports the missing ticks.
    while (!quit_requested && player.parted.empty() && player.next < replay.ticks.size()) {
        run_through_replay(title_screen, "title");
        run_through_replay(race_screen, "race");
        restart_music();
    }
    // Ticks can be left over without a difference only when a quit ended the loop.
    if (player.parted.empty() && player.next < replay.ticks.size())
        part("tick " + std::to_string(player.next + 1) + " (line " + std::to_string(replay.ticks[player.next].line) +
             "): the file goes on, the game has ended");
    // Each round ends on the race screen, so this catches a file that stops with the intro.
    if (player.parted.empty() && !quit_requested && player.screen != &race_screen)
        part("the file ends before a race does");
    // Cleared again so that a replayed Esc does not reach whatever runs next.
    quit_requested = false;
    return player.parted;
}
