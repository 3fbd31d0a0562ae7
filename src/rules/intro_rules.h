// The intro's rules: how long the splash picture stays and when Space ends it; the C++ library alone.
#pragma once

#include "core/tick_input.h"

// The intro's state; every value is the one entering leaves.
struct IntroState {
    int ticks = 0;      // ticks spent on the intro
    bool done = false;  // the intro has ended
};

// What entering the intro asks of the game around the rules, to be done in this order.
struct IntroEffects {
    bool restart_music = false;  // the tune starts again from its beginning
    bool forget_ticks = false;   // every tick counted until now (start-up, the restart) is dropped unrun
};

// The intro from its start: the music from its beginning and no tick counted before.
IntroEffects enter_intro(IntroState& intro);

// One tick of the intro: it ends by itself on its 161st tick, or with Space from its 31st.
void tick_intro(IntroState& intro, const TickInput& input);
