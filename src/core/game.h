// Application core: start-up, the screen record, the tick counter and the frame loop.
#pragma once

#include "core/tick_input.h"
#include "formats/layout.h"

#include <allegro.h>

#include <atomic>

constexpr int MAX_BACKLOG_TICKS = 2 * TICKS_PER_SECOND;  // a longer backlog of pending ticks is cut to this

// A screen is four operations, run by run_screen. A screen never chooses what runs next: it only
// says that it is finished, and the game's flow decides.
struct Screen {
    void (*enter)();                        // resets the screen's own state; called once each time the screen is run
    bool (*is_finished)();                  // true when the screen's loop must end; always true once quit_requested is set
    void (*tick)(const TickInput& input);   // advances the screen by one logic step of 1/30 s with what the player does in it
    void (*draw)();                         // draws the whole screen into back_buffer; changes no state
};

extern BITMAP* back_buffer;             // 80x60 picture every screen draws into, enlarged onto the display
extern std::atomic<int> pending_ticks;  // ticks signalled by the timer and not yet processed
extern bool quit_requested;             // a tick's input asked to quit (Esc, the close button, a termination); never cleared
extern bool display_in_window;          // the player asked for a window (--window) rather than full screen

// Brings up Allegro, sound and music, input, the timer, the display and every picture.
// Any failure that would leave the game without a display or a picture ends the
// program through fail_start_up.
void init_game();

// Timer callback: counts one tick and nothing else.
void tick_handler();

// What the player does now: the keys by scancode in key[], the window's close button and a
// termination signal. The one place the game reads its inputs; live_ticks asks it once per tick.
TickInput sample_tick_input();

// The window's close button was pressed or a termination was requested: the desktop asks the game
// to end, whatever source its keys come from (a replay ends on it too).
bool asked_to_close();

// The timer's pending_ticks (a backlog of more than MAX_BACKLOG_TICKS cut to that many), each
// tick's input from sample_tick_input; it never ends.
extern const TickSource live_ticks;

// Runs one screen: enter, then frames (music poll, the due ticks, draw, enlarge) until the screen
// says it is finished. A tick whose input asks to quit sets quit_requested before the screen's
// tick runs with it. A source that has ended runs nothing, and ends the screen after its frame.
void run_screen(const Screen& current, const TickSource& source = live_ticks);
