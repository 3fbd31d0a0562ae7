// The intro screen: the splash picture that starts the music, skippable with Space after a second.
#include "screens/screens.h"

#include "music/music.h"

constexpr int INTRO_SKIP_AFTER = TICKS_PER_SECOND;   // Space counts from the 31st tick
constexpr int INTRO_LENGTH = 16 * TICKS_PER_SECOND / 3;  // ends by itself on the 161st tick

int intro_ticks = 0;
bool intro_done = false;

// Starts the music and forgets every tick counted during start-up and the restart.
static void intro_enter()
{
    restart_music();
    pending_ticks = 0;
    intro_ticks = 0;
    intro_done = false;
}

static bool intro_is_finished()
{
    return quit_requested || intro_done;
}

static void intro_tick()
{
    intro_ticks++;
    if (intro_ticks > INTRO_LENGTH)
        intro_done = true;
    else if (intro_ticks > INTRO_SKIP_AFTER && key[KEY_SPACE])
        intro_done = true;
}

static void intro_draw()
{
    blit(intro_image, back_buffer, 0, 0, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT);
}

const Screen intro_screen = {intro_enter, intro_is_finished, intro_tick, intro_draw};
