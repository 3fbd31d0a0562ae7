// The game's flow: the order in which its screens run, written once for the game, its replays and its tests.
#pragma once

#include "core/game.h"

// The three screens the flow runs, by their part in it.
struct GameScreens {
    const Screen* intro;  // runs once, first
    const Screen* title;  // then title and race in turn
    const Screen* race;
};

// The intro once, then title, race and the tune from its start, again and again, until the player
// quits (a cycle begun is completed) or the source of ticks ends (nothing more is entered).
void run_game(const GameScreens& screens, const TickSource& source = live_ticks);
