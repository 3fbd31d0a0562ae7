// Application core: start-up, the screen record, the tick counter and the frame loop.
#pragma once

#include "formats/layout.h"

#include <allegro.h>

#include <atomic>

constexpr int TICKS_PER_SECOND = 30;  // logic ticks per second; every duration is counted in these
constexpr int MAX_BACKLOG_TICKS = 2 * TICKS_PER_SECOND;  // a longer backlog of pending ticks is cut to this

// A screen is four operations without arguments, run by run_screen. A screen never chooses what
// runs next: it only says that it is finished, and main decides.
struct Screen {
    void (*enter)();        // resets the screen's own state; called once each time the screen is run
    bool (*is_finished)();  // true when the screen's loop must end; always true once quit_requested is set
    void (*tick)();         // advances the screen by one logic step of 1/30 s; reads key[] at most once per key
    void (*draw)();         // draws the whole screen into back_buffer; changes no state
};

extern BITMAP* back_buffer;             // 80x60 picture every screen draws into, enlarged onto the display
extern std::atomic<int> pending_ticks;  // ticks signalled by the timer and not yet processed
extern bool quit_requested;             // Esc has been seen on a tick (or the window closed); never cleared
extern bool display_in_window;          // the player asked for a window (--window) rather than full screen

// Brings up Allegro, sound and music, input, the timer, the display and every picture.
// Any failure that would leave the game without a display or a picture ends the
// program through fail_start_up.
void init_game();

// Timer callback: counts one tick and nothing else.
void tick_handler();

// Runs one screen: enter, then frames (music poll, pending ticks, draw, enlarge)
// until the screen says it is finished. A backlog of more than MAX_BACKLOG_TICKS pending
// ticks is cut to that many; a termination signal counts as Esc.
void run_screen(const Screen& current);
