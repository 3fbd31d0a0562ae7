// Start-up, the tick timer and the frame loop that runs one screen.
#include "core/game.h"

#include "core/pictures.h"
#include "music/music.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

BITMAP* back_buffer = nullptr;

std::atomic<int> pending_ticks{0};
bool quit_requested = false;

// How desktops name the game's window; the class is the desktop entry's StartupWMClass.
static const char* const WINDOW_TITLE = "Tap Sprint";
static const char* const WINDOW_INSTANCE = "tapsprint";
static const char* const WINDOW_CLASS = "TapSprint";

static bool allegro_started = false;
static bool display_set = false;

// Set from Allegro's window thread when the close button of a windowed display is pressed.
static std::atomic<bool> close_button_pressed{false};

static void close_button_handler()
{
    close_button_pressed = true;
}

std::string message_box_text(const std::string& message)
{
    std::string text, line;
    const auto end_line = [&] {
        text += line + '\n';
        line.clear();
    };
    const auto add_word = [&](std::string word, const std::string& indent) {
        if (!line.empty() && line.size() + 1 + word.size() <= MESSAGE_LINE_WIDTH) {
            line += ' ' + word;
            return;
        }
        if (!line.empty())
            end_line();
        while (indent.size() + word.size() > MESSAGE_LINE_WIDTH) {
            line = indent + word.substr(0, MESSAGE_LINE_WIDTH - indent.size());
            word.erase(0, MESSAGE_LINE_WIDTH - indent.size());
            end_line();
        }
        line = indent + word;
    };
    std::size_t start = 0;
    while (start < message.size()) {
        const std::size_t clause_end = std::min(message.find('\n', start), message.find("; ", start));
        const std::size_t end = clause_end == std::string::npos ? message.size() : clause_end;
        const std::string clause = message.substr(start, end - start) + (message.compare(end, 2, "; ") == 0 ? ";" : "");
        const std::size_t first = clause.find_first_not_of(' ');
        const std::string indent = clause.substr(0, std::min(first, clause.size()));
        for (std::size_t at = indent.size(); at < clause.size();) {
            const std::size_t space = std::min(clause.find(' ', at), clause.size());
            if (space > at)
                add_word(clause.substr(at, space - at), indent);
            at = space + 1;
        }
        if (!line.empty())
            end_line();
        start = end + (message.compare(end, 2, "; ") == 0 ? 2 : 1);
    }
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// The message on one line, for standard error: each line break becomes one space.
static std::string one_line_text(const std::string& message)
{
    std::string text;
    for (std::size_t at = 0; at < message.size(); at++) {
        if (message[at] != '\n') {
            text += message[at];
            continue;
        }
        text += ' ';
        while (at + 1 < message.size() && message[at + 1] == ' ')
            at++;
    }
    return text;
}

void fail_start_up(const std::string& message)
{
    if (display_set)
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    std::fprintf(stderr, "tapsprint: %s\n", one_line_text(message).c_str());
    if (allegro_started)
        allegro_message("Tap Sprint cannot start.\n\n%s\n", message_box_text(message).c_str());
    std::exit(1);
}

void tick_handler()
{
    pending_ticks++;
}

// The display: full screen if the system allows it, otherwise a window whose
// close button acts like Esc.
static void set_display()
{
    if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, DISPLAY_WIDTH, DISPLAY_HEIGHT, 0, 0) == 0) {
        display_set = true;
        return;
    }
    const std::string fullscreen_error = allegro_error;
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, DISPLAY_WIDTH, DISPLAY_HEIGHT, 0, 0) == 0) {
        display_set = true;
        set_close_button_callback(close_button_handler);
        return;
    }
    fail_start_up("Cannot set a 640x480 display at 32-bit colour, neither full screen (" + fullscreen_error +
                  ") nor in a window (" + std::string(allegro_error) + ").");
}

void init_game()
{
    enter_data_folder();
    if (init_allegro_with_window_name(WINDOW_TITLE, WINDOW_INSTANCE, WINDOW_CLASS) != 0) {
        const std::string reason = allegro_error[0] ? std::string(" (") + allegro_error + ")" : "";
        fail_start_up("Cannot start the game's graphics system" + reason +
                      ". Tap Sprint needs a graphical desktop: an X display named by DISPLAY.");
    }
    allegro_started = true;
    install_signal_handlers();
    init_sound_and_music();
    set_color_depth(32);
    if (install_keyboard() != 0)
        fail_start_up("Cannot use the keyboard.");
    install_mouse();
    if (install_timer() != 0 || install_int_ex(tick_handler, BPS_TO_TIMER(TICKS_PER_SECOND)) != 0)
        fail_start_up("Cannot start the timer.");
    set_display();
    back_buffer = make_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
    load_pictures();
}

// After a long pause (a suspended machine, Ctrl+Z) only the last MAX_BACKLOG_TICKS are
// worked off, so the player sees what happens next instead of its result. The excess is
// taken off atomically, so a tick the timer adds meanwhile is not lost.
static void cut_backlog()
{
    const int backlog = pending_ticks;
    if (backlog > MAX_BACKLOG_TICKS)
        pending_ticks -= backlog - MAX_BACKLOG_TICKS;
}

void run_screen(const Screen& current)
{
    current.enter();
    while (!current.is_finished()) {
        poll_music();
        while (pending_ticks > 0) {
            cut_backlog();
            poll_mouse();
            if (key[KEY_ESC] || close_button_pressed || termination_requested())
                quit_requested = true;
            current.tick();
            pending_ticks--;
        }
        current.draw();
        stretch_blit(back_buffer, screen, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT, 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT);
        after_frame_shown();
    }
}
