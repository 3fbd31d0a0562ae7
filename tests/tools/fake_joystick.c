/* A pad for the end-to-end tests, preloaded into the game (LD_PRELOAD): a named pipe that the
 * game's joystick configuration names answers the joystick ioctls as a Linux joystick device
 * of the common layout would (8 axes: sticks, triggers, the d-pad last; 11 buttons: A B X Y, the
 * shoulders, Back, Start, Guide, the stick clicks), and the test writes js_event records into it.
 * Closing the test's end of the pipe is pulling the pad out. Every other ioctl goes to the system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

static const unsigned char axis_codes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
static const unsigned short button_codes[] = {BTN_SOUTH, BTN_EAST, BTN_WEST, BTN_NORTH, BTN_TL, BTN_TR,
                                              BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};

static int is_pipe(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (_IOC_TYPE(request) == 'j' && is_pipe(fd)) {
        if (request == JSIOCGVERSION) {
            *(unsigned int*)argument = JS_VERSION;
            return 0;
        }
        if (request == JSIOCGAXES) {
            *(unsigned char*)argument = sizeof axis_codes;
            return 0;
        }
        if (request == JSIOCGBUTTONS) {
            *(unsigned char*)argument = sizeof button_codes / sizeof button_codes[0];
            return 0;
        }
        if (request == JSIOCGAXMAP) {
            memset(argument, 0, ABS_CNT);
            memcpy(argument, axis_codes, sizeof axis_codes);
            return 0;
        }
        if (request == JSIOCGBTNMAP) {
            memset(argument, 0, sizeof(unsigned short) * (KEY_MAX - BTN_MISC + 1));
            memcpy(argument, button_codes, sizeof button_codes);
            return 0;
        }
        errno = EINVAL;
        return -1;
    }
    int (*system_ioctl)(int, unsigned long, ...) = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return system_ioctl(fd, request, argument);
}
