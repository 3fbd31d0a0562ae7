// Tap Sprint's entry point: start-up, the intro once, then title, race and a fresh tune until Esc.
#include "core/game.h"
#include "music/music.h"
#include "screens/screens.h"

int main()
{
    init_game();
    run_screen(intro_screen);
    while (!quit_requested) {
        run_screen(title_screen);
        run_screen(race_screen);
        restart_music();
    }
    return 0;
}
END_OF_MAIN()
