// The title's rules: the RUN / HELP selection, its key latches and Space on RUN; the C++ library alone.
#pragma once

#include "core/tick_input.h"

constexpr int TITLE_ENTRY_COUNT = 2;
constexpr int TITLE_RUN_ENTRY = 0;   // Space here starts a race
constexpr int TITLE_HELP_ENTRY = 1;  // how to play is shown while this is selected

// The title's state; every value is the one entering leaves. The latches start set, so that keys still
// held from the screen before do nothing until they have been released.
struct TitleState {
    int menu_selection = TITLE_RUN_ENTRY;  // 0 RUN, 1 HELP
    bool up_latch = true;                  // Up was down at the previous tick, or the title was just entered
    bool down_latch = true;                // the same for Down
    bool space_latch = true;               // Space has not yet been seen released since the title was entered
    bool done = false;                     // the title screen has ended
};

// The title from its start: RUN selected, every latch set.
void enter_title(TitleState& title);

// One tick: a fresh Up or Down toggles the selection, then a fresh Space on RUN ends the title.
void tick_title(TitleState& title, const TickInput& input);
