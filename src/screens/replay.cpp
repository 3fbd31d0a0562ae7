// Whole runs of the game as replay files: read, played through the game's flow and checked, or recorded.
#include "screens/replay.h"

#include "core/flow.h"
#include "screens/screens.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The events a tick can bring; every other expectation is a value.
const char* const EVENTS[] = {"intro ends", "title ends", "race ends", "walk-on ends", "finish", "quit"};
const char* const VALUE_KINDS[] = {"time", "distance", "pose", "picture"};

bool is_event(const std::string& what)
{
    return std::find(std::begin(EVENTS), std::end(EVENTS), what) != std::end(EVENTS);
}

bool is_value_kind(const std::string& kind)
{
    return std::find(std::begin(VALUE_KINDS), std::end(VALUE_KINDS), kind) != std::end(VALUE_KINDS);
}

// A word of the file as a message quotes it: at most 40 characters, anything unprintable as '?'.
std::string quoted(const std::string& word)
{
    std::string shown = word.substr(0, 40);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    return "\"" + shown + (word.size() > 40 ? "...\"" : "\"");
}

// One tick's keys from a word such as "-", "space" or "space+up"; false for an unknown key.
bool read_keys(const std::string& word, ReplayTick& tick)
{
    tick.space = tick.up = tick.down = tick.esc = false;
    if (word == "-")
        return true;
    for (std::size_t start = 0; start <= word.size();) {
        const std::size_t end = std::min(word.find('+', start), word.size());
        const std::string name = word.substr(start, end - start);
        start = end + 1;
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
    return !word.empty() && word.back() != '+';
}

// The word a tick's keys are written as.
std::string keys_word(const TickInput& input)
{
    std::string word;
    for (const auto& [down, name] : {std::pair<bool, const char*>{input.space, "space"}, {input.up, "up"},
                                     {input.down, "down"}, {input.quit, "esc"}})
        if (down)
            word += (word.empty() ? "" : "+") + std::string(name);
    return word.empty() ? "-" : word;
}

// A repeat word "xN": true with N in repeat, for 1 <= N <= MAX_REPLAY_TICKS; problem says what is
// wrong with a word of that shape.
bool read_repeat(const std::string& word, int& repeat, std::string& problem)
{
    if (word.size() < 2 || word[0] != 'x' || word.find_first_not_of("0123456789", 1) != std::string::npos)
        return false;
    long long count = 0;
    for (std::size_t i = 1; i < word.size() && count <= MAX_REPLAY_TICKS; i++)
        count = count * 10 + (word[i] - '0');
    if (count == 0)
        problem = quoted(word) + " repeats the line no time at all";
    else if (count > MAX_REPLAY_TICKS)
        problem = quoted(word) + " repeats the line more than " + std::to_string(MAX_REPLAY_TICKS) +
                  " times (three hours of play)";
    repeat = int(count);
    return true;
}

// ---- The game watched tick by tick ------------------------------------------------------------

// Which screen runs, how far it has got, and what is to be done with each tick's events.
struct Watch {
    const Screen* screen = nullptr;  // the real screen run_screen is running through its watcher
    const char* screen_name = "";
    int screen_ticks = 0;            // ticks of the current screen so far
    bool quit_before_tick = false;   // quit_requested before the frame loop looked at this tick's input
    TickInput input;                 // the input of the tick now running
    void (*after_tick)(const std::vector<std::string>& events) = nullptr;
    bool (*goes_on)() = nullptr;     // false: the screen stops at once (the file has ended or parted)
};

Watch watch;

// What the game did on the tick just run, as a file would say it.
std::vector<std::string> events_of_tick(RacePhase phase_before)
{
    std::vector<std::string> events;
    const bool race = watch.screen == &race_screen;
    const RaceState& now = current_race();
    if (race && now.phase == RacePhase::pre_race && now.phase_ticks == WALK_ON_TICKS + 1)
        events.push_back("walk-on ends");
    if (race && phase_before != RacePhase::finished && now.phase == RacePhase::finished)
        events.push_back("finish");
    if (!watch.quit_before_tick && quit_requested)
        events.push_back("quit");
    if (watch.screen->is_finished())
        events.push_back(std::string(watch.screen_name) + " ends");
    return events;
}

template <const Screen* real, const char* const* name>
struct Watcher {
    static void enter()
    {
        watch.screen = real;
        watch.screen_name = *name;
        watch.screen_ticks = 0;
        real->enter();
    }
    static bool is_finished() { return real->is_finished() || !watch.goes_on(); }
    static void tick(const TickInput& input)
    {
        const RacePhase phase_before = current_race().phase;
        real->tick(input);
        watch.screen_ticks++;
        watch.after_tick(events_of_tick(phase_before));
    }
    static void draw() { real->draw(); }
    static constexpr Screen screen = {enter, is_finished, tick, draw};
};

const char* const INTRO_NAME = "intro";
const char* const TITLE_NAME = "title";
const char* const RACE_NAME = "race";

const GameScreens watched_screens = {&Watcher<&intro_screen, &INTRO_NAME>::screen,
                                     &Watcher<&title_screen, &TITLE_NAME>::screen,
                                     &Watcher<&race_screen, &RACE_NAME>::screen};

// ---- Playing a replay -------------------------------------------------------------------------

// The replay being played and how far it has got.
struct Player {
    const Replay* replay = nullptr;
    ReplayPace pace = ReplayPace::timer;
    std::size_t next = 0;   // the file's next tick
    bool tick_taken = false;  // one tick a frame: this frame's tick has run
    std::string parted;     // where the game and the file parted; "" while they agree
};

Player player;

void part(const std::string& how)
{
    if (player.parted.empty())
        player.parted = how;
}

bool file_has_ticks()
{
    return player.next < player.replay->ticks.size();
}

std::string where(std::size_t tick_index)
{
    const ReplayTick& tick = player.replay->ticks[tick_index];
    return "tick " + std::to_string(tick_index + 1) + " (" + watch.screen_name + " tick " +
           std::to_string(watch.screen_ticks) + ", line " + std::to_string(tick.line) + ")";
}

// Checks the tick just run against what the file says of it.
void check_tick(const std::vector<std::string>& game)
{
    const std::size_t index = player.next++;
    const ReplayTick& tick = player.replay->ticks[index];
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
        const std::string kind = expectation.what.substr(0, expectation.what.find(' '));
        const std::string now = replay_value_now(kind);
        if (now != expectation.what)
            return part(where(index) + ": the file says \"" + expectation.what + "\" (line " +
                        std::to_string(expectation.line) + "), the game shows \"" + now + "\"");
    }
}

// A screen goes on while the file has ticks for it; one that the file leaves running is a parting.
bool replay_goes_on()
{
    if (!player.parted.empty())
        return false;
    if (!file_has_ticks() && !watch.screen->is_finished())
        part("tick " + std::to_string(player.next + 1) + ": the file ends, the game's " + watch.screen_name +
             " screen goes on after its tick " + std::to_string(watch.screen_ticks));
    return player.parted.empty() && file_has_ticks();
}

bool replay_ended()
{
    return !player.parted.empty() || !file_has_ticks();
}

bool replay_tick_due()
{
    if (replay_ended())
        return false;
    if (player.pace == ReplayPace::timer)
        return live_ticks.tick_due();
    if (player.tick_taken) {
        player.tick_taken = false;
        return false;
    }
    return true;
}

TickInput replay_next_input()
{
    const ReplayTick& tick = player.replay->ticks[player.next];
    player.tick_taken = true;
    watch.quit_before_tick = quit_requested;
    TickInput input;
    input.space = tick.space;
    input.up = tick.up;
    input.down = tick.down;
    input.quit = tick.esc || asked_to_close();  // the desktop can end a replay, which then parts from its file
    return input;
}

void replay_tick_done()
{
    if (player.pace == ReplayPace::timer)
        live_ticks.tick_done();
}

const TickSource replay_ticks = {replay_tick_due, replay_next_input, replay_tick_done, replay_ended};

std::uint32_t picture_checksum()
{
    std::uint32_t hash = 2166136261u;  // FNV-1a over every pixel's red, green and blue
    for (int y = 0; y < back_buffer->h; y++)
        for (int x = 0; x < back_buffer->w; x++) {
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
    const RaceState& race = current_race();
    switch (race.phase) {
    case RacePhase::pre_race:
        return "walk " + std::to_string(race.runner.frame);
    case RacePhase::running:
        return "run " + std::to_string(race.frame_hold > 0 ? race.run_frame + 1 : 0);
    case RacePhase::finished:
        break;
    }
    return race.runner.frame == FINISH_POSE ? "run " + std::to_string(FINISH_POSE)
                                            : "walk " + std::to_string(race.runner.frame);
}

// ---- Recording --------------------------------------------------------------------------------

// The file being written and the run of equal ticks not yet written.
struct Recorder {
    std::FILE* out = nullptr;
    std::string run_word;  // the keys of the run's ticks
    long run_length = 0;   // how many ticks in a row were held so
    bool quit_written = false;
};

Recorder recorder;

// Every line goes out at once, so that a crash keeps the game up to the last change of keys.
void write_run()
{
    if (recorder.run_length == 0)
        return;
    if (recorder.run_length == 1)
        std::fprintf(recorder.out, "%s\n", recorder.run_word.c_str());
    else
        std::fprintf(recorder.out, "%s x%ld\n", recorder.run_word.c_str(), recorder.run_length);
    std::fflush(recorder.out);
    recorder.run_length = 0;
}

// Equal ticks are gathered into one line; a tick that brings events ends its line, and the events follow.
void record_tick(const std::vector<std::string>& events)
{
    if (recorder.quit_written)
        return;
    const std::string word = keys_word(watch.input);
    if (recorder.run_length > 0 && word != recorder.run_word)
        write_run();
    recorder.run_word = word;
    recorder.run_length++;
    if (events.empty())
        return;
    write_run();
    for (const std::string& event : events) {
        std::fprintf(recorder.out, "= %s\n", event.c_str());
        recorder.quit_written = recorder.quit_written || event == "quit";
    }
    std::fflush(recorder.out);
}

// The ticks after the one that quit still run on the screen, but a replay ends with that one.
bool record_goes_on()
{
    return true;
}

TickInput record_next_input()
{
    watch.quit_before_tick = quit_requested;
    watch.input = live_ticks.next_input();
    return watch.input;
}

}  // namespace

// The words of a line, split at white space.
static std::vector<std::string> words_of(const std::string& line)
{
    const char* const space = " \t\n\v\f\r";
    std::vector<std::string> words;
    for (std::size_t start = line.find_first_not_of(space); start != std::string::npos;) {
        const std::size_t end = line.find_first_of(space, start);
        words.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(space, end);
    }
    return words;
}

// Without streams, which would bring the locale library into the browser's program.
Replay read_replay(const std::string& text)
{
    Replay replay;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        number++;
        line = line.substr(0, line.find('#'));
        std::vector<std::string> parts = words_of(line);
        if (parts.empty())
            continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (parts[0] == "=") {
            if (replay.ticks.empty()) {
                replay.error = at + "an expectation before the first tick";
                return replay;
            }
            std::string what;
            for (std::size_t i = 1; i < parts.size(); i++)
                what += (i > 1 ? " " : "") + parts[i];
            const std::string kind = what.substr(0, what.find(' '));
            if (!is_event(what) && !is_value_kind(kind)) {
                replay.error = at + "unknown expectation " + quoted(what);
                return replay;
            }
            replay.ticks.back().after.push_back({what, number});
            continue;
        }
        int repeat = 1;
        std::string problem;
        if (parts.size() > 1 && read_repeat(parts.back(), repeat, problem)) {
            if (!problem.empty()) {
                replay.error = at + problem;
                return replay;
            }
            parts.pop_back();
        }
        std::vector<ReplayTick> group;
        for (const std::string& word : parts) {
            ReplayTick tick{};
            tick.line = number;
            if (!read_keys(word, tick)) {
                replay.error = at + "unknown keys " + quoted(word);
                return replay;
            }
            group.push_back(tick);
        }
        if (replay.ticks.size() + double(group.size()) * repeat > MAX_REPLAY_TICKS) {
            replay.error = at + "the file holds more than " + std::to_string(MAX_REPLAY_TICKS) +
                           " ticks (three hours of play)";
            return replay;
        }
        for (int i = 0; i < repeat; i++)
            replay.ticks.insert(replay.ticks.end(), group.begin(), group.end());
    }
    return replay;
}

std::string replay_value_now(const std::string& kind)
{
    const RaceState& race = current_race();
    if (kind == "time")
        return "time " + race_time_text(race.race_ticks);
    if (kind == "distance") {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(race.distance));  // as a stream prints it
        return std::string("distance ") + text;
    }
    if (kind == "pose")
        return "pose " + runner_pose();
    if (kind == "picture") {
        watch.screen->draw();
        char text[16];
        std::snprintf(text, sizeof text, "%08x", unsigned(picture_checksum()));
        return std::string("picture ") + text;
    }
    return "";
}

std::string play_replay(const Replay& replay, ReplayPace pace)
{
    if (!replay.error.empty())
        return replay.error;
    player = Player{};
    player.replay = &replay;
    player.pace = pace;
    watch = Watch{};
    watch.after_tick = check_tick;
    watch.goes_on = replay_goes_on;
    forget_earlier_races();  // a fresh run of the program: nothing kept from an earlier race
    run_game(watched_screens, replay_ticks);
    if (player.parted.empty() && file_has_ticks())
        part("tick " + std::to_string(player.next + 1) + " (line " + std::to_string(replay.ticks[player.next].line) +
             "): the file goes on, the game has ended");
    if (player.parted.empty() && !quit_requested && watch.screen != &race_screen)
        part("the file ends before a race does");
    return player.parted;
}

void play_and_record(std::FILE* out)
{
    recorder = Recorder{};
    recorder.out = out;
    watch = Watch{};
    watch.after_tick = record_tick;
    watch.goes_on = record_goes_on;
    std::fprintf(out, "# Tap Sprint " TAPSPRINT_VERSION ", a game as played: tapsprint --replay FILE plays it again\n");
    std::fflush(out);
    const TickSource recorded = {live_ticks.tick_due, record_next_input, live_ticks.tick_done, live_ticks.ended};
    run_game(watched_screens, recorded);
    write_run();
    std::fflush(out);
}
