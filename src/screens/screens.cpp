// The three screens as the frame loop runs them: each one's state, its rules, what they ask done, its drawing.
#include "screens/screens.h"

#include "music/music.h"
#include "platform/platform.h"
#include "screens/draw.h"
#include "rules/intro_rules.h"

// Each screen's state, changed only by its rules.
static IntroState intro;
static TitleState title;
static RaceState race;

// Entering the intro starts the music and forgets every tick counted during start-up and the restart.
static void intro_enter()
{
    const IntroEffects effects = enter_intro(intro);
    if (effects.restart_music)
        restart_music();
    if (effects.forget_ticks)
        pending_ticks = 0;
}

static bool intro_is_finished()
{
    return quit_requested || intro.done;
}

static void intro_tick(const TickInput& input)
{
    tick_intro(intro, input);
}

const Screen intro_screen = {intro_enter, intro_is_finished, intro_tick, draw_intro};

static void title_enter()
{
    enter_title(title);
}

static bool title_is_finished()
{
    return quit_requested || title.done;
}

static void title_tick(const TickInput& input)
{
    tick_title(title, input);
}

static void title_draw()
{
    draw_title(title);
}

const Screen title_screen = {title_enter, title_is_finished, title_tick, title_draw};

static void race_enter()
{
    enter_race(race);
}

static bool race_is_finished()
{
    return quit_requested || race_is_over(race);
}

// The walk-on's trace line goes out during the tick, before the tick's picture.
static void race_tick(const TickInput& input)
{
    const RaceEffects effects = tick_race(race, input);
    if (!effects.trace_line.empty())
        write_output_line(effects.trace_line);
}

static void race_draw()
{
    draw_race(race);
}

const Screen race_screen = {race_enter, race_is_finished, race_tick, race_draw};

const RaceState& current_race()
{
    return race;
}

void forget_earlier_races()
{
    race = RaceState{};
}
