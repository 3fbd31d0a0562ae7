// Tap Sprint's entry point: start-up, the intro once, then title, race and a fresh tune until Esc.
#include "core/command_line.h"
#include "core/game.h"
#include "music/music.h"
#include "platform/platform.h"
#include "screens/screens.h"

#include <cstdio>

int main(int argc, char** argv)
{
    switch (read_command_line(argc, argv)) {
    case CommandLineAction::show_help:
        std::fputs(usage_text.c_str(), stdout);
        return 0;
    case CommandLineAction::show_version:
        std::fputs(version_text, stdout);
        return 0;
    case CommandLineAction::refuse:
        std::fputs(usage_text.c_str(), stderr);
        return 2;
    case CommandLineAction::play_in_window:
        display_in_window = true;
        break;
    case CommandLineAction::play:
        break;
    }
    init_game();
    screen_started("intro");
    run_screen(intro_screen);
    while (!quit_requested) {
        screen_started("title");
        run_screen(title_screen);
        screen_started("race");
        run_screen(race_screen);
        restart_music();
    }
    return 0;
}
END_OF_MAIN()
