// What Windows adds to Allegro's DirectInput view of a pad: whether it has been pulled out, asked of
// the system's older joystick interface (winmm), since Allegro's driver keeps a lost pad's last state.
#include "platform/pad_device.h"

#include <winalleg.h>

#include <mmsystem.h>

constexpr UINT JOYSTICK_IDS = 16;  // the joystick slots winmm has

static bool seen_by_winmm = false;  // winmm saw a pad when Allegro opened one

static bool winmm_sees_a_pad()
{
    for (UINT id = 0; id < JOYSTICK_IDS; id++) {
        JOYINFOEX info = {};
        info.dwSize = sizeof info;
        info.dwFlags = JOY_RETURNBUTTONS;
        if (joyGetPosEx(id, &info) == JOYERR_NOERROR)
            return true;
    }
    return false;
}

// The usual layout stands: DirectInput numbers the usual pads' buttons in that order.
void describe_pad_device(PadLayout&)
{
    seen_by_winmm = winmm_sees_a_pad();
}

// Lost once winmm, which saw a pad when it was opened, sees none; a pad winmm never saw is
// taken as there for as long as DirectInput has it.
bool pad_device_lost()
{
    return seen_by_winmm && !winmm_sees_a_pad();
}

void forget_pad_device()
{
    seen_by_winmm = false;
}
