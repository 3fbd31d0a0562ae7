// Start-up, the tick timer and the frame loop that runs one screen.
#include "core/game.h"

#include "core/pad_input.h"
#include "core/start_up_failure.h"
#include "music/music.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

#include <string>

BITMAP* back_buffer = nullptr;

std::atomic<int> pending_ticks{0};
bool quit_requested = false;
bool display_in_window = false;

// How desktops name the game's window; the class is the desktop entry's StartupWMClass.
static const char* const WINDOW_TITLE = "Tap Sprint";
static const char* const WINDOW_INSTANCE = "tapsprint";
static const char* const WINDOW_CLASS = "TapSprint";

// Set from Allegro's window thread when the close button of a windowed display is pressed.
static std::atomic<bool> close_button_pressed{false};

static void close_button_handler()
{
    close_button_pressed = true;
}

void tick_handler()
{
    pending_ticks++;
}

// The display: full screen if the system allows it (unless a window was asked for), otherwise a
// window; the close button acts like Esc.
static void set_display()
{
    if (!display_in_window && set_game_gfx_mode(true, DISPLAY_WIDTH, DISPLAY_HEIGHT) == 0) {
        display_set = true;
        set_close_button_callback(close_button_handler);
        return;
    }
    const std::string fullscreen_error = display_in_window ? "not asked for" : allegro_error;
    if (set_game_gfx_mode(false, DISPLAY_WIDTH, DISPLAY_HEIGHT) == 0) {
        display_set = true;
        set_close_button_callback(close_button_handler);
        return;
    }
    fail_start_up("Cannot set a " + std::to_string(DISPLAY_WIDTH) + "x" + std::to_string(DISPLAY_HEIGHT) +
                  " display at 32-bit colour, neither full screen (" + fullscreen_error +
                  ") nor in a window (" + std::string(allegro_error) + ").");
}

void init_game()
{
    enter_data_folder();
    if (init_allegro_with_window_name(WINDOW_TITLE, WINDOW_INSTANCE, WINDOW_CLASS) != 0) {
        const std::string reason = allegro_error[0] ? std::string(" (") + allegro_error + ")" : "";
        fail_start_up("Cannot start the game's graphics system" + reason + ". " + GRAPHICS_NEEDED);
    }
    allegro_started = true;
    if (!claim_single_copy())
        fail_start_up("Tap Sprint is already running on this display; switch to it, or end it before starting another.");
    install_signal_handlers();
    init_sound_and_music();
    set_color_depth(32);
    if (install_keyboard() != 0)
        fail_start_up("Cannot use the keyboard.");
    // The game is played on the keys alone and never reads the mouse. Its driver is installed all
    // the same: in full screen on Windows it takes the mouse for the game while the game is in
    // front, so a knocked mouse neither shows the desktop's pointer nor clicks another window.
    // Without a driver (the web page has none) it fails harmlessly; no cursor is ever drawn.
    install_mouse();
    if (install_timer() != 0 || install_int_ex(tick_handler, BPS_TO_TIMER(TICKS_PER_SECOND)) != 0)
        fail_start_up("Cannot start the timer.");
    set_display();
    std::string problem;
    back_buffer = make_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT, problem);
    if (!back_buffer)
        fail_start_up(problem);
    problem = load_pictures();
    if (!problem.empty())
        fail_start_up(problem);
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

TickInput sample_tick_input()
{
    TickInput input;
    input.space = key[KEY_SPACE] != 0;
    input.up = key[KEY_UP] != 0;
    input.down = key[KEY_DOWN] != 0;
    input.quit = key[KEY_ESC] || asked_to_close();
    add_pad_keys(input, pad_keys(read_pad()));
    return input;
}

bool asked_to_close()
{
    return close_button_pressed || termination_requested();
}

static bool live_tick_due()
{
    if (pending_ticks <= 0)
        return false;
    cut_backlog();
    return true;
}

static TickInput live_next_input()
{
    return sample_tick_input();
}

static void live_tick_done()
{
    pending_ticks--;
}

static bool live_ended()
{
    return false;
}

const TickSource live_ticks = {live_tick_due, live_next_input, live_tick_done, live_ended};

void run_screen(const Screen& current, const TickSource& source)
{
    if (source.ended())
        return;
    current.enter();
    while (!current.is_finished() && !source.ended()) {
        poll_music();
        while (source.tick_due()) {
            poll_mouse();  // keeps a driver that must be polled current; nothing reads it
            const TickInput input = source.next_input();
            if (input.quit)
                quit_requested = true;
            current.tick(input);
            source.tick_done();
        }
        current.draw();
        stretch_blit(back_buffer, display_bitmap(), 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT, 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT);
        after_frame_shown();
    }
}
