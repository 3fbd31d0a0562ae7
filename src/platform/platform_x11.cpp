// The operating system beside Allegro on Linux and other POSIX systems with an X11 display.
// File sizes and offsets in 64 bits on 32-bit systems too (armhf): otherwise fstat fails there on a
// file past 2 GB, and a huge picture or module would be called "not a regular file". Set before any
// header; Allegro's, X11's and DUMB's interfaces hold no off_t, so they are the same either way.
#define _FILE_OFFSET_BITS 64

#include "platform/platform.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

static std::string size_limit_phrase(std::size_t limit)
{
    return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
}

FileProblem read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO or a device cannot stall start-up.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {FileError::missing, "is missing"};
        if (errno == EACCES)
            return {FileError::permission_denied, "cannot be opened: permission denied"};
        return {FileError::cannot_open, std::string("cannot be opened: ") + std::strerror(errno)};
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return {FileError::not_regular, "is not a regular file"};
    }
    if (std::uint64_t(status.st_size) > limit) {
        close(fd);
        return {FileError::too_large, size_limit_phrase(limit)};
    }
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            bytes.clear();
            return {FileError::cannot_read, "cannot be read"};
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > limit) {
            close(fd);
            bytes.clear();
            return {FileError::too_large, size_limit_phrase(limit)};
        }
    }
    close(fd);
    return {FileError::none, ""};
}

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

void enter_data_folder()
{
}

void after_frame_shown()
{
}
