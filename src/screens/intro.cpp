// The intro screen: the splash picture that starts the music, skippable with Space after a second.
#include "screens/screens.h"

#include "music/music.h"
#include "pictures/pictures.h"

constexpr int INTRO_SKIP_AFTER = TICKS_PER_SECOND;   // Space counts from the 31st tick
constexpr int INTRO_LENGTH = 16 * TICKS_PER_SECOND / 3;  // ends by itself on the 161st tick

// The intro's state; every value is the one enter leaves.
struct IntroState {
    int ticks = 0;      // ticks spent on the intro
    bool done = false;  // the intro has ended
};

static IntroState intro;

// Starts the music and forgets every tick counted during start-up and the restart.
static void intro_enter()
{
    restart_music();
    pending_ticks = 0;
    intro = IntroState{};
}

static bool intro_is_finished()
{
    return quit_requested || intro.done;
}

static void intro_tick(const TickInput& input)
{
    intro.ticks++;
    if (intro.ticks > INTRO_LENGTH)
        intro.done = true;
    else if (intro.ticks > INTRO_SKIP_AFTER && input.space)
        intro.done = true;
}

static void intro_draw()
{
    blit(intro_image, back_buffer, 0, 0, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT);
}

const Screen intro_screen = {intro_enter, intro_is_finished, intro_tick, intro_draw};
