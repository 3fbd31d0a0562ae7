// Measures key to picture on a running game: Down and Up in turn on its title, from the key event to the help panel's pixel changing on the screen.
// Usage: key_to_picture PRESSES; DISPLAY names the game's X server, whose root shows the picture (no window manager).
// Prints "key_to_picture_ms" lines (one per press) for bench/desktop_bench.sh.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

double now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

unsigned long pixel_at(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long value = image ? XGetPixel(image, 0, 0) : 0;
    if (image)
        XDestroyImage(image);
    return value;
}

// A key event as the server would send it to the focused window.
void send_key(Display* display, KeySym key, bool press)
{
    Window focus;
    int revert;
    XGetInputFocus(display, &focus, &revert);
    XKeyEvent event{};
    event.type = press ? KeyPress : KeyRelease;
    event.display = display;
    event.window = focus;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    XSendEvent(display, focus, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? std::atoi(argv[1]) : 20;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    // The picture's place, as the game works it out: the largest whole factor, centred.
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const int scale = std::max(1, std::min(width / 80, height / 60));
    // A pixel in the middle of the help panel (back-buffer rows 36..59), which only HELP shows.
    const int x = (width - 80 * scale) / 2 + 40 * scale + scale / 2;
    const int y = (height - 60 * scale) / 2 + 48 * scale + scale / 2;
    for (int i = 0; i < presses; i++) {
        const KeySym key = i % 2 == 0 ? XK_Down : XK_Up;
        const unsigned long before = pixel_at(display, x, y);
        const double pressed = now_ms();
        send_key(display, key, true);
        double changed = -1;
        while (now_ms() - pressed < 2000) {
            if (pixel_at(display, x, y) != before) {
                changed = now_ms();
                break;
            }
        }
        usleep(150000);  // held over several ticks, as a player's press is
        send_key(display, key, false);
        usleep(150000);
        std::printf("key_to_picture_ms %.1f\n", changed < 0 ? -1.0 : changed - pressed);
    }
    return 0;
}
