// The operating system beside Allegro on Linux and other POSIX systems with an X11 display.
// Data files are read in files_posix.cpp.
#include "platform/platform.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

int init_allegro_with_window_name(const char* title, const char* instance_name, const char* class_name)
{
    // Allegro's X11 port puts the class on its window as it creates it, inside allegro_init, and
    // names the window after the program there; the title can only follow.
    xwin_set_window_name(instance_name, class_name);
    const int result = allegro_init();
    if (result == 0)
        set_window_title(title);
    return result;
}

static volatile std::sig_atomic_t termination_signal = 0;

// Runs inside the signal: only notes it; the frame loop does the rest.
static void note_termination(int signal_number)
{
    termination_signal = signal_number;
}

// Called by Xlib, on whichever thread noticed, when the display connection is gone. Allegro's
// shutdown would wait for its own input thread, which may be the one in here, so the process
// ends at once; the system closes the sound device and every other file with it.
static int leave_on_lost_display(Display*)
{
    static const char message[] = "tapsprint: the connection to the X display was lost; the game has ended.\n";
    const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    _exit(1);
}

static void set_signal_action(int signal_number, void (*action)(int))
{
    struct sigaction handling = {};
    handling.sa_handler = action;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    sigaction(signal_number, &handling, nullptr);
}

void install_signal_handlers()
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        set_signal_action(signal_number, note_termination);
    for (int signal_number : {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGQUIT})
        set_signal_action(signal_number, SIG_DFL);
    set_signal_action(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(leave_on_lost_display);
}

bool termination_requested()
{
    return termination_signal != 0;
}

void write_output_line(const std::string& text)
{
    const std::string line = text + "\n";
    struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
    int ready;
    do
        ready = poll(&output, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready != 1 || (output.revents & POLLOUT) == 0 || (output.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return;
    // A trace line is far shorter than PIPE_BUF, so a pipe with room takes it whole at once.
    ssize_t written;
    do
        written = write(STDOUT_FILENO, line.data(), line.size());
    while (written < 0 && errno == EINTR);
}

const char* const DATA_FOLDER_ADVICE =
    "the game runs from its data folder: start it with the tapsprint command";

const char* const GRAPHICS_NEEDED = "Tap Sprint needs a graphical desktop: an X display named by DISPLAY.";

const char* const USAGE_SURROUNDINGS =
    "from its working directory (the tapsprint command starts it in its data\n"
    "folder), the X display named by DISPLAY, and Allegro's configuration file (~/.allegrorc):\n"
    "there \"[sound]\" and \"digi_card = 0\" turn the sound off.\n";

void enter_data_folder()
{
}

void after_frame_shown()
{
}

void screen_started(const char*)
{
}

void before_tick()
{
}

void race_started()
{
}

void race_finished(const std::string&)
{
}
