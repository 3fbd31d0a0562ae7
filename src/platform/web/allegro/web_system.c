/* The browser port's system driver and driver lists: one of each kind, no mouse, no joystick. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"
#include "../page_contract.h"

#include <emscripten.h>

/* Registers the port's drivers with Allegro and joins them into the game's frame cycle. Allegro
   picks its system, screen, keyboard, timer and sound drivers from the lists at the end. After
   that the game yields once per frame, which delivers the passed time, and calls
   web_port_before_tick as each tick begins. */
extern GFX_DRIVER gfx_web;
extern KEYBOARD_DRIVER keyboard_web;
extern TIMER_DRIVER timer_web;
extern DIGI_DRIVER digi_web;

static int web_system_init(void)
{
   os_type = OSTYPE_UNKNOWN;
   return 0;
}

static void web_system_exit(void)
{
}

static void web_get_executable_name(char* output, int size)
{
   ustrzcpy(output, size, "/tapsprint");
}

static void web_message(AL_CONST char* msg)
{
   web_page_message(msg);
}

static void web_set_window_title(AL_CONST char* name)
{
   web_page_title(name);
}

/* The page has no close button of its own: Esc is the way out. */
static int web_set_close_button_callback(void (*proc)(void))
{
   (void)proc;
   return -1;
}

/* Matches the one depth web_display_init accepts; any other makes setting the mode fail. */
static int web_desktop_color_depth(void)
{
   return 32;
}

static int web_get_desktop_resolution(int* width, int* height)
{
   *width = 640;
   *height = 480;
   return 0;
}

SYSTEM_DRIVER system_web = {
   .id = SYSTEM_WEB,
   .name = empty_string,
   .desc = empty_string,
   .ascii_name = "Web browser",
   .init = web_system_init,
   .exit = web_system_exit,
   .get_executable_name = web_get_executable_name,
   .set_window_title = web_set_window_title,
   .set_close_button_callback = web_set_close_button_callback,
   .message = web_message,
   .desktop_color_depth = web_desktop_color_depth,
   .get_desktop_resolution = web_get_desktop_resolution,
};

void web_port_yield(void)
{
   /* The picture goes out before the sleep, and the timers advance after it, so that the time
      slept counts at once. */
   web_display_show();
   web_page_wait_for_frame();
   web_timer_advance();
}

void web_port_before_tick(void)
{
   /* Each call uses up one due time: if a yield delivered three periods, three calls get their
      three times in turn. An extra call within a tick would shift the later ticks' keys. */
   web_keyboard_begin_tick(web_timer_next_due());
}

/* TRUE lets autodetection try a driver; system_none must be asked for by its id. The zero entry
   ends the list. */
_DRIVER_INFO _system_driver_list[] = {
   { SYSTEM_WEB, &system_web, TRUE },
   { SYSTEM_NONE, &system_none, FALSE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _gfx_driver_list[] = {
   { GFX_WEB, &gfx_web, TRUE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _keyboard_driver_list[] = {
   { KEYBOARD_WEB, &keyboard_web, TRUE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _timer_driver_list[] = {
   { TIMER_WEB, &timer_web, TRUE },
   { 0, NULL, 0 }
};

/* No mouse: install_mouse finds no driver and fails, which the game accepts. */
_DRIVER_INFO _mouse_driver_list[] = {
   { 0, NULL, 0 }
};

_DRIVER_INFO _digi_driver_list[] = {
   { DIGI_WEB, &digi_web, TRUE },
   { 0, NULL, 0 }
};

_DRIVER_INFO _midi_driver_list[] = {
   { 0, NULL, 0 }
};

_DRIVER_INFO _joystick_driver_list[] = {
   { 0, NULL, 0 }
};
