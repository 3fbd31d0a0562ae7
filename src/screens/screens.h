// The three screens the player sees, and the state of the intro and title screens.
#pragma once

#include "core/game.h"
#include "pictures/pictures.h"

extern const Screen intro_screen;  // still picture that starts the music; skippable from its 31st tick
extern const Screen title_screen;  // title picture with the RUN / HELP selection
extern const Screen race_screen;   // walk-on, the Space-driven sprint and the result

extern int intro_ticks;            // ticks spent on the intro
extern bool intro_done;            // the intro has ended

extern int menu_selection;         // 0 RUN, 1 HELP
extern bool up_latch;              // Up was down at the previous tick, or the title was just entered
extern bool down_latch;            // the same for Down
extern bool title_space_latch;     // Space has not yet been seen released since the title was entered
extern bool title_done;            // the title screen has ended

constexpr int TITLE_MARKER_X = 22;                // left edge of the selection marker, beside the entries at TITLE_ENTRY_TOP
constexpr int TITLE_HELP_PANEL_TOP = 35;          // the help panel covers the title from this row down
