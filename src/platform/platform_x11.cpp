// The operating system beside Allegro on Linux and other POSIX systems with an X11 display.
// Data files are read in files_posix.cpp.
#include "platform/platform.h"

#include "platform/pad_device.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

// Allegro's X11 port puts this picture (its own logo) on every window it makes; the game has its own.
extern "C" void* allegro_icon;

// The window's icon: for each size its width, its height and its pixels as 0xAARRGGBB.
static const unsigned long window_icon[] = {
#include "window_icon.inc"
};

int init_allegro_with_window_name(const char* title, const char* instance_name, const char* class_name)
{
    // Allegro's X11 port puts the class on its window as it creates it, inside allegro_init, and
    // names the window after the program there; the title can only follow.
    xwin_set_window_name(instance_name, class_name);
    allegro_icon = nullptr;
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
// ends at once; the system closes the sound device and every other file with it. Allegro's
// connection and the game's own both notice, often at once on two threads: the first says so and
// ends the process, a second waits for that end.
static int leave_on_lost_display(Display*)
{
    static std::atomic_flag noticed = ATOMIC_FLAG_INIT;
    if (noticed.test_and_set())
        for (;;)
            pause();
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

void screen_started(const char* name)
{
    pad_screen_started(name);
}

// ---------------------------------------------------------------------------
// The display. Allegro's windowed driver keeps its window, its keyboard and its close button; the
// game talks to the same X server over a connection of its own (so it never waits on Allegro's
// lock), names the window, asks for full screen, takes the focus, and shows the picture in a
// child window of its own over Allegro's drawing area, scaled by XRender.

static Display* connection = nullptr;  // the game's own connection to the X server
static Window frame = None;            // Allegro's managed top-level window
static Window picture_window = None;   // the game's child of frame, as large as frame, black
static Pixmap picture_pixmap = None;   // the display bitmap as the server holds it
static Picture picture_source = None;  // picture_pixmap, sampled nearest, transformed to the scale
static Picture picture_target = None;  // picture_window
static GC picture_gc = nullptr;
static XImage* picture_image = nullptr;  // describes display_picture's pixels, shared, not copied
static BITMAP* display_picture = nullptr;  // 32-bit memory bitmap each frame is enlarged into
static int picture_width = 0;          // display_picture's size
static int picture_height = 0;
static int frame_width = 0;            // frame's size as last configured
static int frame_height = 0;
static int shown_scale = 0;            // the transform picture_source carries (the scale in whole factors)
static bool picture_lost = true;       // the window needs the picture again (new size, exposed)
static std::vector<std::uint32_t> shown_samples;  // one pixel of every block of the picture last sent

// The game's own connection; opened on first use. Null where it cannot be opened.
static Display* game_connection()
{
    if (!connection && _xwin.display)
        connection = XOpenDisplay(DisplayString(_xwin.display));
    return connection;
}

static Atom atom(const char* name)
{
    return XInternAtom(connection, name, False);
}

bool claim_single_copy()
{
    if (!game_connection())
        return true;
    // An X selection has one owner per server and is released when its owner's connection closes,
    // even when the process is killed.
    const Atom claim = atom("_TAPSPRINT_RUNNING");
    if (XGetSelectionOwner(connection, claim) != None)
        return false;
    const Window owner = XCreateWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, 0, nullptr);
    XSetSelectionOwner(connection, claim, owner, CurrentTime);
    return XGetSelectionOwner(connection, claim) == owner;
}

// The largest whole factor by which a picture of picture_width x picture_height pixels' 80x60
// source fits into width x height, at least 1.
static int whole_scale(int width, int height)
{
    const int source_width = picture_width / 8;
    const int source_height = picture_height / 8;
    return std::max(1, std::min(width / source_width, height / source_height));
}

// The area of the first monitor (the primary, where one is named) on the X screen.
static XRectangle first_monitor()
{
    XRectangle area = {0, 0, static_cast<unsigned short>(DisplayWidth(connection, DefaultScreen(connection))),
                       static_cast<unsigned short>(DisplayHeight(connection, DefaultScreen(connection)))};
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(connection, DefaultRootWindow(connection), True, &count);
    if (!monitors)
        return area;
    for (int i = count - 1; i >= 0; i--) {
        if (i == 0 || monitors[i].primary) {
            area = {static_cast<short>(monitors[i].x), static_cast<short>(monitors[i].y),
                    static_cast<unsigned short>(monitors[i].width), static_cast<unsigned short>(monitors[i].height)};
            if (monitors[i].primary)
                break;
        }
    }
    XRRFreeMonitors(monitors);
    return area;
}

// The window a root or check window names in _NET_SUPPORTING_WM_CHECK, or None.
static Window check_window_of(Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(connection, window, atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 1)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    return named;
}

// True when an EWMH window manager runs: it then places, sizes and focuses the window on request.
// A manager that has gone may leave its property on the root; its check window is gone with it.
static bool window_manager_running()
{
    const Window check = check_window_of(DefaultRootWindow(connection));
    if (check == None)
        return false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool running = check_window_of(check) == check;
    XSync(connection, False);
    XSetErrorHandler(previous);
    return running;
}

static void send_to_window_manager(const char* message, long first, long second, long third)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = frame;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    event.xclient.data.l[2] = third;
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(connection, DefaultRootWindow(connection), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// The name in UTF-8 and the runner icon, which window lists and docks show.
static void name_frame()
{
    static const char name[] = "Tap Sprint";
    XChangeProperty(connection, frame, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    XChangeProperty(connection, frame, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(window_icon), sizeof window_icon / sizeof window_icon[0]);
}

// Full screen at the desktop's own resolution: asked of the window manager, which then also lets
// the window be any size; without one, the window covers the first monitor itself.
static void fill_screen()
{
    if (window_manager_running()) {
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = 0;
            XSetWMNormalHints(connection, frame, hints);
            XFree(hints);
        }
        send_to_window_manager("_NET_WM_STATE", 1, static_cast<long>(atom("_NET_WM_STATE_FULLSCREEN")), 0);
        return;
    }
    const XRectangle monitor = first_monitor();
    XMoveResizeWindow(connection, frame, monitor.x, monitor.y, monitor.width, monitor.height);
}

// The keyboard from the first frame: the window manager is asked to activate the window, and
// without one the game sets the focus itself once the window is on the screen.
static void take_focus()
{
    XRaiseWindow(connection, frame);
    if (window_manager_running()) {
        send_to_window_manager("_NET_ACTIVE_WINDOW", 1, CurrentTime, 0);
        return;
    }
    for (int tries = 0; tries < 200; tries++) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(connection, frame, &attributes) && attributes.map_state == IsViewable) {
            XSetInputFocus(connection, frame, RevertToParent, CurrentTime);
            return;
        }
        rest(10);
    }
}

// Makes the picture window, the server's copy of the display bitmap and their XRender pictures.
// False where the server lacks XRender or the visual is not Allegro's 32-bit pixel layout.
static bool start_picture(int width, int height)
{
    int event_base, error_base;
    if (!XRenderQueryExtension(connection, &event_base, &error_base))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection, frame, &attributes))
        return false;
    Visual* visual = attributes.visual;
    if (visual->c_class != TrueColor || (attributes.depth != 24 && attributes.depth != 32) ||
        visual->red_mask != 0xffUL << _rgb_r_shift_32 || visual->green_mask != 0xffUL << _rgb_g_shift_32 ||
        visual->blue_mask != 0xffUL << _rgb_b_shift_32)
        return false;
    XRenderPictFormat* format = XRenderFindVisualFormat(connection, visual);
    if (!format)
        return false;
    display_picture = create_bitmap_ex(32, width, height);
    if (!display_picture)
        return false;
    picture_width = width;
    picture_height = height;
    frame_width = attributes.width;
    frame_height = attributes.height;
    XSelectInput(connection, frame, StructureNotifyMask);
    XSetWindowAttributes settings = {};
    settings.background_pixel = BlackPixel(connection, DefaultScreen(connection));
    settings.event_mask = ExposureMask;
    picture_window = XCreateWindow(connection, frame, 0, 0, frame_width, frame_height, 0, attributes.depth,
                                   InputOutput, visual, CWBackPixel | CWEventMask, &settings);
    // No pointer over the game: the cursor is an empty one.
    static const char no_pixels[1] = {0};
    const Pixmap empty = XCreateBitmapFromData(connection, picture_window, no_pixels, 1, 1);
    XColor unused = {};
    XDefineCursor(connection, picture_window, XCreatePixmapCursor(connection, empty, empty, &unused, &unused, 0, 0));
    XFreePixmap(connection, empty);
    XMapRaised(connection, picture_window);
    picture_pixmap = XCreatePixmap(connection, picture_window, width, height, attributes.depth);
    picture_source = XRenderCreatePicture(connection, picture_pixmap, format, 0, nullptr);
    XRenderSetPictureFilter(connection, picture_source, FilterNearest, nullptr, 0);
    picture_target = XRenderCreatePicture(connection, picture_window, format, 0, nullptr);
    picture_gc = XCreateGC(connection, picture_pixmap, 0, nullptr);
    // Allegro's memory bitmap is one block of rows, each width pixels long.
    picture_image = XCreateImage(connection, visual, attributes.depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(display_picture->line[0]), width, height, 32,
                                 width * 4);
    if (!picture_image)
        return false;
    const int probe = 1;
    picture_image->byte_order = *reinterpret_cast<const char*>(&probe) ? LSBFirst : MSBFirst;
    shown_samples.assign(static_cast<std::size_t>(width / 8) * (height / 8), 0);
    return true;
}

int set_game_gfx_mode(bool full_screen, int width, int height)
{
    if (set_gfx_mode(GFX_XWINDOWS, width, height, 0, 0) != 0)
        return -1;
    frame = _xwin.wm_window;
    if (!game_connection())
        return 0;
    name_frame();
    if (start_picture(width, height) && full_screen)
        fill_screen();
    take_focus();
    XFlush(connection);
    return 0;
}

BITMAP* display_bitmap()
{
    return display_picture ? display_picture : screen;
}

// The window's new size and exposures, from the game's connection; never waits.
static void read_window_events()
{
    while (XPending(connection)) {
        XEvent event;
        XNextEvent(connection, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == frame &&
            (event.xconfigure.width != frame_width || event.xconfigure.height != frame_height)) {
            frame_width = event.xconfigure.width;
            frame_height = event.xconfigure.height;
            XResizeWindow(connection, picture_window, frame_width, frame_height);
            picture_lost = true;
        } else if (event.type == Expose) {
            picture_lost = true;
        }
    }
}

// True when the picture differs from the one last sent: one pixel of each 8x8 block tells, as
// every block is one back-buffer pixel enlarged. Keeps the new samples.
static bool picture_changed()
{
    bool changed = false;
    std::size_t i = 0;
    for (int y = 0; y < picture_height; y += 8) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(display_picture->line[y]);
        for (int x = 0; x < picture_width; x += 8, i++) {
            if (shown_samples[i] != row[x]) {
                shown_samples[i] = row[x];
                changed = true;
            }
        }
    }
    return changed;
}

// Sends the display bitmap to the server and has it scaled into the window's middle, the rest black.
static void show_picture()
{
    const int scale = whole_scale(frame_width, frame_height);
    const int width = picture_width / 8 * scale;
    const int height = picture_height / 8 * scale;
    const int left = (frame_width - width) / 2;
    const int top = (frame_height - height) / 2;
    if (scale != shown_scale) {
        // Each window pixel samples the display bitmap at 8 / scale times its place: every 8x8
        // block becomes a scale x scale one.
        const XFixed step = XDoubleToFixed(8.0 / scale);
        XTransform transform = {{{step, 0, 0}, {0, step, 0}, {0, 0, XDoubleToFixed(1)}}};
        XRenderSetPictureTransform(connection, picture_source, &transform);
        shown_scale = scale;
    }
    XPutImage(connection, picture_pixmap, picture_gc, picture_image, 0, 0, 0, 0, picture_width, picture_height);
    XRenderComposite(connection, PictOpSrc, picture_source, None, picture_target, 0, 0, 0, 0, left, top, width,
                     height);
    if (picture_lost) {
        const XRenderColor black = {0, 0, 0, 0xffff};
        const XRectangle bars[] = {
            {0, 0, static_cast<unsigned short>(frame_width), static_cast<unsigned short>(top)},
            {0, static_cast<short>(top + height), static_cast<unsigned short>(frame_width),
             static_cast<unsigned short>(frame_height - top - height)},
            {0, static_cast<short>(top), static_cast<unsigned short>(left), static_cast<unsigned short>(height)},
            {static_cast<short>(left + width), static_cast<short>(top),
             static_cast<unsigned short>(frame_width - left - width), static_cast<unsigned short>(height)},
        };
        XRenderFillRectangles(connection, PictOpSrc, picture_target, &black, bars, 4);
    }
    XFlush(connection);
    picture_lost = false;
}

void after_frame_shown()
{
    if (!display_picture)
        return;
    read_window_events();
    if (picture_changed() || picture_lost)
        show_picture();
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
