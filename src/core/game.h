// Application core: start-up, the screen record, the tick counter and the frame loop.
#pragma once

#include <allegro.h>

#include <atomic>
#include <string>

constexpr int TICKS_PER_SECOND = 30;  // logic ticks per second; every duration is counted in these
constexpr int MAX_BACKLOG_TICKS = 2 * TICKS_PER_SECOND;  // a longer backlog of pending ticks is cut to this
constexpr int BUFFER_WIDTH = 80;      // back-buffer size in pixels
constexpr int BUFFER_HEIGHT = 60;
constexpr int DISPLAY_SCALE = 8;      // each back-buffer pixel becomes an 8x8 block on the display
constexpr int DISPLAY_WIDTH = BUFFER_WIDTH * DISPLAY_SCALE;
constexpr int DISPLAY_HEIGHT = BUFFER_HEIGHT * DISPLAY_SCALE;

// A screen is four operations without arguments, run by run_screen.
struct Screen {
    void (*enter)();        // resets the screen's own state; called once each time the screen is run
    bool (*is_finished)();  // true when the screen's loop must end; always true once quit_requested is set
    void (*tick)();         // advances the screen by one logic step of 1/30 s; reads key[] at most once per key
    void (*draw)();         // draws the whole screen into back_buffer; changes no state
};

extern BITMAP* back_buffer;             // 80x60 picture every screen draws into, enlarged onto the display
extern std::atomic<int> pending_ticks;  // ticks signalled by the timer and not yet processed
extern bool quit_requested;             // Esc has been seen on a tick (or the window closed); never cleared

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

// Reports a start-up failure on standard error (on one line) and in a message box (broken into
// lines by message_box_text), then exits with status 1. A line break in message marks where a
// line of its own begins, such as a command to type.
[[noreturn]] void fail_start_up(const std::string& message);

// The longest line of a message box, in characters: on a 640x480 screen the X message box grows
// to 458 pixels and shows lines of up to 71 characters whole.
constexpr std::size_t MESSAGE_LINE_WIDTH = 70;

// A message broken into lines of at most MESSAGE_LINE_WIDTH characters, so that the whole of it
// fits a message box on a 640x480 screen: each clause after "; " and each line break of message
// begins a new line, longer lines break between words, and a word too long for a line is cut.
std::string message_box_text(const std::string& message);
