// The game's flow: the intro once, then title and race in turn until the player quits.
#include "core/flow.h"

#include "music/music.h"
#include "platform/platform.h"

static void run_named(const Screen& screen, const char* name, const TickSource& source)
{
    if (source.ended())
        return;
    screen_started(name);
    run_screen(screen, source);
}

void run_game(const GameScreens& screens, const TickSource& source)
{
    run_named(*screens.intro, "intro", source);
    while (!quit_requested && !source.ended()) {
        run_named(*screens.title, "title", source);
        run_named(*screens.race, "race", source);
        if (!source.ended())
            restart_music();
    }
}
