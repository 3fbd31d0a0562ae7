// Inside the desktop platforms: what the pad reader (pad_allegro.cpp) asks of each system.
#pragma once

#include <allegro.h>

// Which of the driver's buttons and axes are which on the pad Allegro has opened.
struct PadLayout {
    unsigned button_role[MAX_JOYSTICK_BUTTONS];  // the PadButton bit of each of Allegro's buttons, 0 for none
    int stick_y_stick;  // Allegro's stick and axis of the left stick's vertical, -1 for none
    int stick_y_axis;
    int dpad_y_stick;   // and of the d-pad's vertical
    int dpad_y_axis;
};

// What the system can tell about the pad Allegro has just opened beyond Allegro's own numbers:
// the kernel's names of its buttons and axes on Linux. Leaves the layout as it is where the
// system says nothing. Keeps what it opened until forget_pad_device.
void describe_pad_device(PadLayout& layout);

// True when the pad described has been pulled out since.
bool pad_device_lost();

// Closes whatever describe_pad_device opened.
void forget_pad_device();

// Told by screen_started: the intro and the title look for pads, the race does not.
void pad_screen_started(const char* name);
