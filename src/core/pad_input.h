// A pad's buttons and axes turned, tick by tick, into the keys the game knows: Space, Up, Down, Esc.
#pragma once

#include "core/tick_input.h"
#include "platform/platform.h"

// What a pad adds to one tick's keys.
struct PadKeys {
    bool space = false;  // any face or shoulder button, or Start
    bool up = false;     // the d-pad or the left stick pushed up
    bool down = false;   // pushed down
    bool quit = false;   // Back (Select) held, as Esc
};

constexpr int PAD_PRESS_AT = PAD_AXIS_FULL / 2;    // a stick pushed past half way presses Up or Down
constexpr int PAD_RELEASE_AT = PAD_AXIS_FULL / 4;  // and lets go only once back within a quarter
constexpr int PAD_MOST_OWED_PRESSES = 3;           // fresh presses that may wait for their tick

// The keys for this tick from the pad's reading, called once per tick. Each newly pressed
// button is a fresh press of Space: while Space is already down through another button it goes
// up for one tick and then down again for at least one; Space goes up once the last button is
// released. A pad that is not connected holds nothing, and presses still owed are forgotten.
PadKeys pad_keys(const PadReading& reading);

// Forgets every button and stick position seen so far, as at the start of the program.
void reset_pad_keys();

// Adds a pad's keys to the keyboard's: either holding a key holds it.
void add_pad_keys(TickInput& input, const PadKeys& pad);
