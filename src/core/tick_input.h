// What the player does in one tick, as a value: sampled once per tick and handed to the screen's tick.
#pragma once

constexpr int TICKS_PER_SECOND = 30;  // logic ticks per second; every duration is counted in these

struct TickInput {
    bool space = false;  // Space is down
    bool up = false;     // Up is down
    bool down = false;   // Down is down
    bool quit = false;   // Esc is down, the window's close button was pressed, or a termination was requested
};

// Where the frame loop takes its ticks from, and what the player does in each: the timer and the
// keyboard while playing; a replay file or a test's player otherwise.
struct TickSource {
    bool (*tick_due)();         // another tick is to run before this frame is drawn
    TickInput (*next_input)();  // what the player does in the tick about to run; asked once per tick
    void (*tick_done)();        // the tick has run
    bool (*ended)();            // no tick will come again: nothing more runs, not even a screen's enter
};
