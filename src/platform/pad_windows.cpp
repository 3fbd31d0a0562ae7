// What Windows adds to Allegro's DirectInput view of a pad: nothing; the usual layout stands.
#include "platform/pad_device.h"

void describe_pad_device(PadLayout&)
{
}

// DirectInput keeps a pad's last state when it goes; Allegro does not report it.
bool pad_device_lost()
{
    return false;
}

void forget_pad_device()
{
}
