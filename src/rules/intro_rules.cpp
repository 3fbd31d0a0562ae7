// The intro's rules: the splash picture that starts the music, skippable with Space after a second.
#include "rules/intro_rules.h"

constexpr int INTRO_SKIP_AFTER = TICKS_PER_SECOND;       // Space counts from the 31st tick
constexpr int INTRO_LENGTH = 16 * TICKS_PER_SECOND / 3;  // ends by itself on the 161st tick

IntroEffects enter_intro(IntroState& intro)
{
    intro = IntroState{};
    IntroEffects effects;
    effects.restart_music = true;
    effects.forget_ticks = true;
    return effects;
}

void tick_intro(IntroState& intro, const TickInput& input)
{
    intro.ticks++;
    if (intro.ticks > INTRO_LENGTH)
        intro.done = true;
    else if (intro.ticks > INTRO_SKIP_AFTER && input.space)
        intro.done = true;
}
