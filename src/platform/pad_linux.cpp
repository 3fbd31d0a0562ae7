// What Linux tells about the pad Allegro has opened: the kernel's names of its buttons and axes,
// and whether it has been pulled out, read from a second handle on the same joystick device.
#include "platform/pad_device.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int device = -1;

// The device Allegro's Linux driver opens for the first pad: the one Allegro's configuration
// names in [joystick], else the first of the usual two.
static int open_first_joystick()
{
    const char* named = get_config_string("joystick", "joystick_device_0", nullptr);
    if (!named)
        named = get_config_string("joystick", "joystick_device", nullptr);
    if (named)
        return open(named, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int opened = open("/dev/input/js0", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return opened >= 0 ? opened : open("/dev/js0", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

static unsigned role_of_button(__u16 code)
{
    switch (code) {
    case BTN_SOUTH: return pad_face_bottom;
    case BTN_EAST: return pad_face_right;
    case BTN_WEST: return pad_face_left;
    case BTN_NORTH: return pad_face_top;
    case BTN_TL: return pad_shoulder_left;
    case BTN_TR: return pad_shoulder_right;
    case BTN_SELECT: return pad_back;
    case BTN_START: return pad_start;
    // A plain joystick's or a simple pad's first buttons, whatever they are called, are buttons to mash.
    case BTN_TRIGGER: case BTN_THUMB: case BTN_THUMB2: case BTN_TOP: return pad_face_bottom;
    default: return 0;
    }
}

// Allegro's Linux driver pairs the kernel's axes into sticks in order, a last odd one alone.
static void allegro_axis(int index, int axis_count, int& stick, int& axis)
{
    stick = -1;
    for (int s = 0, a = 0; s < MAX_JOYSTICK_STICKS && a < axis_count; s++) {
        const int width = a == axis_count - 1 ? 1 : 2;
        if (index < a + width) {
            stick = s;
            axis = index - a;
            return;
        }
        a += width;
    }
}

void describe_pad_device(PadLayout& layout)
{
    forget_pad_device();
    device = open_first_joystick();
    if (device < 0)
        return;
    char axis_count = 0;
    char button_count = 0;
    __u8 axis_codes[ABS_CNT] = {};
    __u16 button_codes[KEY_MAX - BTN_MISC + 1] = {};
    if (ioctl(device, JSIOCGAXES, &axis_count) < 0 || ioctl(device, JSIOCGBUTTONS, &button_count) < 0 ||
        ioctl(device, JSIOCGAXMAP, axis_codes) < 0 || ioctl(device, JSIOCGBTNMAP, button_codes) < 0)
        return;
    for (int button = 0; button < MAX_JOYSTICK_BUTTONS; button++)
        layout.button_role[button] = button < button_count ? role_of_button(button_codes[button]) : 0;
    const int axes = axis_count < MAX_JOYSTICK_STICKS * MAX_JOYSTICK_AXIS ? axis_count
                                                                         : MAX_JOYSTICK_STICKS * MAX_JOYSTICK_AXIS;
    layout.stick_y_stick = layout.dpad_y_stick = -1;
    for (int index = 0; index < axes; index++) {
        if (axis_codes[index] == ABS_Y)
            allegro_axis(index, axes, layout.stick_y_stick, layout.stick_y_axis);
        else if (axis_codes[index] == ABS_HAT0Y)
            allegro_axis(index, axes, layout.dpad_y_stick, layout.dpad_y_axis);
    }
}

bool pad_device_lost()
{
    if (device < 0)
        return false;
    struct pollfd watched = {device, POLLIN, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

void forget_pad_device()
{
    if (device >= 0)
        close(device);
    device = -1;
}
