// The screens' drawing: each picture made from the state it is handed, into back_buffer, changing nothing else.
#pragma once

#include "core/game.h"  // back_buffer
#include "rules/race_rules.h"
#include "rules/title_rules.h"

// The intro picture.
void draw_intro();

// The title picture, the marker beside the selected entry, and how to play while HELP is selected.
void draw_title(const TitleState& title);

// The race: the stadium scrolled by the distance run, the figures, the time and the result display.
void draw_race(const RaceState& race);
