// Start-up, the tick timer and the frame loop that runs one screen.
#include "core/game.h"

#include "core/start_up_failure.h"
#include "music/music.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

#include <string>

BITMAP* back_buffer = nullptr;

std::atomic<int> pending_ticks{0};
bool quit_requested = false;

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
        fail_start_up("Cannot start the game's graphics system" + reason + ". " + GRAPHICS_NEEDED);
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

void run_screen(const Screen& current)
{
    current.enter();
    while (!current.is_finished()) {
        poll_music();
        while (pending_ticks > 0) {
            cut_backlog();
            poll_mouse();
            before_tick();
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
