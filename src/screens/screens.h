// The three screens the player sees, each a Screen run by run_screen; what each owns is private to its file.
#pragma once

#include "core/game.h"

extern const Screen intro_screen;  // still picture that starts the music; skippable from its 31st tick
extern const Screen title_screen;  // title picture with the RUN / HELP selection
extern const Screen race_screen;   // walk-on, the Space-driven sprint and the result

constexpr int TITLE_MARKER_X = 22;                // left edge of the selection marker, beside the entries at TITLE_ENTRY_TOP
constexpr int TITLE_MARKER_COLOUR[3] = {255, 220, 40};  // the marker's red, green and blue
constexpr int TITLE_HELP_PANEL_TOP = 35;          // the help panel covers the title from this row down
