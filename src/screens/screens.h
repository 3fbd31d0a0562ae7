// The three screens the player sees, each a Screen run by run_screen; what each owns is private to the screens.
#pragma once

#include "core/game.h"
#include "rules/race_rules.h"

extern const Screen intro_screen;  // still picture that starts the music; skippable from its 31st tick
extern const Screen title_screen;  // title picture with the RUN / HELP selection
extern const Screen race_screen;   // walk-on, the Space-driven sprint and the result

// The race now running (or last run), to read: a replay's checks and the tests watch it; only the
// race's rules change it.
const RaceState& current_race();

// The race as at the program's start, with nothing kept from an earlier race: a replay is a whole
// run of the program, and starts from there.
void forget_earlier_races();

constexpr int TITLE_MARKER_X = 22;                // left edge of the selection marker, beside the entries at TITLE_ENTRY_TOP
constexpr int TITLE_MARKER_COLOUR[3] = {255, 220, 40};  // the marker's red, green and blue
constexpr int TITLE_HELP_PANEL_TOP = 35;          // the help panel covers the title from this row down
