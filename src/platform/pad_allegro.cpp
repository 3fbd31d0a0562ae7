// The first pad on a desktop, through Allegro's joystick driver (Linux's joystick devices,
// DirectInput on Windows), read once per tick.
#include "platform/pad_device.h"
#include "platform/platform.h"

#include <cstring>

constexpr int LOOK_AGAIN_TICKS = 30;  // while no pad is there, the intro and the title look once a second

static bool pad_open = false;     // Allegro's joystick driver is installed with a pad
static bool looking = false;      // the screen running may look for a newly plugged pad
static int ticks_until_look = 0;
static PadLayout layout;

// The common layout, which Linux's drivers for the usual pads and DirectInput's view of them
// share: A, B, X, Y, the left and right shoulders, Back, Start; the left stick first and the
// d-pad (a hat) last.
static PadLayout usual_layout()
{
    PadLayout usual = {};
    const unsigned roles[] = {pad_face_bottom, pad_face_right, pad_face_left, pad_face_top,
                              pad_shoulder_left, pad_shoulder_right, pad_back, pad_start};
    for (int button = 0; button < 8 && button < MAX_JOYSTICK_BUTTONS; button++)
        usual.button_role[button] = roles[button];
    usual.stick_y_stick = joy[0].num_sticks > 0 && joy[0].stick[0].num_axis > 1 ? 0 : -1;
    usual.stick_y_axis = 1;
    const int last = joy[0].num_sticks - 1;
    usual.dpad_y_stick = last > 0 && joy[0].stick[last].num_axis > 1 ? last : -1;
    usual.dpad_y_axis = 1;
    return usual;
}

static void close_pad()
{
    if (pad_open) {
        forget_pad_device();
        remove_joystick();
        pad_open = false;
    }
}

// Starts Allegro's joystick driver afresh; no pad, or a driver that fails, leaves it off.
static void look_for_pad()
{
    close_pad();
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0)
        return;
    if (num_joysticks < 1) {
        remove_joystick();
        return;
    }
    pad_open = true;
    layout = usual_layout();
    describe_pad_device(layout);
}

void pad_screen_started(const char* name)
{
    looking = std::strcmp(name, "race") != 0;
    if (looking && !pad_open)
        look_for_pad();
    ticks_until_look = LOOK_AGAIN_TICKS;
}

static int axis_position(int stick, int axis)
{
    if (stick < 0 || stick >= joy[0].num_sticks || axis >= joy[0].stick[stick].num_axis)
        return 0;
    return joy[0].stick[stick].axis[axis].pos;
}

PadReading read_pad()
{
    if (pad_open && pad_device_lost())
        close_pad();
    if (!pad_open && looking && --ticks_until_look <= 0) {
        ticks_until_look = LOOK_AGAIN_TICKS;
        look_for_pad();
    }
    PadReading reading;
    if (!pad_open)
        return reading;
    poll_joystick();
    reading.connected = true;
    for (int button = 0; button < joy[0].num_buttons && button < MAX_JOYSTICK_BUTTONS; button++)
        if (joy[0].button[button].b)
            reading.buttons |= layout.button_role[button];
    reading.stick_y = axis_position(layout.stick_y_stick, layout.stick_y_axis);
    reading.dpad_y = axis_position(layout.dpad_y_stick, layout.dpad_y_axis);
    return reading;
}
