// A pad's readings turned into Space, Up, Down and Esc, with the keyboard's idea of a fresh press.
#include "core/pad_input.h"

#include <bitset>

static const unsigned SPACE_BUTTONS = pad_face_bottom | pad_face_right | pad_face_left | pad_face_top |
                                      pad_shoulder_left | pad_shoulder_right | pad_start;

// One direction of one axis: pressed past PAD_PRESS_AT, released within PAD_RELEASE_AT, so a
// stick resting near half way does not chatter.
struct AxisLatch {
    bool pressed = false;
};

struct PadKeysState {
    unsigned held = 0;       // Space buttons down at the last tick
    int owed_presses = 0;    // fresh presses not yet given to the game
    bool space = false;      // Space as given to the game at the last tick
    AxisLatch stick_up, stick_down, dpad_up, dpad_down;
};

static PadKeysState pad;

void reset_pad_keys()
{
    pad = PadKeysState{};
}

// position is signed so that the direction pushed is positive.
static bool follow_axis(AxisLatch& latch, int position)
{
    if (!latch.pressed && position >= PAD_PRESS_AT)
        latch.pressed = true;
    else if (latch.pressed && position < PAD_RELEASE_AT)
        latch.pressed = false;
    return latch.pressed;
}

// Space for this tick: a press owed is given on a tick with Space up before it; with nothing owed
// Space stays as it is until the last button is let go.
static bool follow_buttons(unsigned held)
{
    const unsigned newly_pressed = held & ~pad.held;
    pad.held = held;
    pad.owed_presses += static_cast<int>(std::bitset<32>(newly_pressed).count());
    if (pad.owed_presses > PAD_MOST_OWED_PRESSES)
        pad.owed_presses = PAD_MOST_OWED_PRESSES;
    if (pad.space) {
        if (pad.owed_presses > 0 || held == 0)
            pad.space = false;
    } else if (pad.owed_presses > 0) {
        pad.space = true;
        pad.owed_presses--;
    }
    return pad.space;
}

PadKeys pad_keys(const PadReading& reading)
{
    if (!reading.connected) {
        reset_pad_keys();
        return PadKeys{};
    }
    PadKeys keys;
    keys.space = follow_buttons(reading.buttons & SPACE_BUTTONS);
    const bool stick_up = follow_axis(pad.stick_up, -reading.stick_y);
    const bool stick_down = follow_axis(pad.stick_down, reading.stick_y);
    const bool dpad_up = follow_axis(pad.dpad_up, -reading.dpad_y);
    const bool dpad_down = follow_axis(pad.dpad_down, reading.dpad_y);
    keys.up = stick_up || dpad_up;
    keys.down = stick_down || dpad_down;
    keys.quit = (reading.buttons & pad_back) != 0;
    return keys;
}

void add_pad_keys(TickInput& input, const PadKeys& pad)
{
    input.space = input.space || pad.space;
    input.up = input.up || pad.up;
    input.down = input.down || pad.down;
    input.quit = input.quit || pad.quit;
}
