/* The browser port's keyboard driver: the page's key events, by the key's position, into key[]. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"
#include "../page_contract.h"

#include <emscripten.h>
#include <string.h>

/* A key event from the page, waiting for the tick it belongs to. */
typedef struct KeyEvent {
   int scancode;  /* KEY_* */
   int ascii;     /* the character it types, or 0 */
   int down;      /* pressed (1) or released (0) */
   double time;   /* when the player made it, on the page's clock (performance.now(), ms) */
} KeyEvent;

#define EVENT_QUEUE_SIZE 256
static KeyEvent event_queue[EVENT_QUEUE_SIZE];
static int queue_start = 0;
static int queue_length = 0;
static long long changed_at[KEY_MAX];  /* the tick (counted from 1) at which each key last went down or up */
static long long ticks_begun = 0;       /* ticks that have begun since the keyboard was installed */
static int keyboard_on = FALSE;

/* The page's key names (KeyboardEvent.code) for Allegro's scancodes. */
typedef struct KeyName {
   const char* code;
   int scancode;
} KeyName;

static const KeyName key_names[] = {
   {"Escape", KEY_ESC}, {"Space", KEY_SPACE}, {"Enter", KEY_ENTER}, {"Tab", KEY_TAB},
   {"Backspace", KEY_BACKSPACE}, {"ArrowUp", KEY_UP}, {"ArrowDown", KEY_DOWN},
   {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT}, {"Insert", KEY_INSERT}, {"Delete", KEY_DEL},
   {"Home", KEY_HOME}, {"End", KEY_END}, {"PageUp", KEY_PGUP}, {"PageDown", KEY_PGDN},
   {"ShiftLeft", KEY_LSHIFT}, {"ShiftRight", KEY_RSHIFT}, {"ControlLeft", KEY_LCONTROL},
   {"ControlRight", KEY_RCONTROL}, {"AltLeft", KEY_ALT}, {"AltRight", KEY_ALTGR},
   {"MetaLeft", KEY_LWIN}, {"MetaRight", KEY_RWIN}, {"ContextMenu", KEY_MENU},
   {"Backquote", KEY_TILDE}, {"Minus", KEY_MINUS}, {"Equal", KEY_EQUALS},
   {"BracketLeft", KEY_OPENBRACE}, {"BracketRight", KEY_CLOSEBRACE}, {"Semicolon", KEY_COLON},
   {"Quote", KEY_QUOTE}, {"Backslash", KEY_BACKSLASH}, {"IntlBackslash", KEY_BACKSLASH2},
   {"Comma", KEY_COMMA}, {"Period", KEY_STOP}, {"Slash", KEY_SLASH},
   {"NumpadDivide", KEY_SLASH_PAD}, {"NumpadMultiply", KEY_ASTERISK}, {"NumpadSubtract", KEY_MINUS_PAD},
   {"NumpadAdd", KEY_PLUS_PAD}, {"NumpadDecimal", KEY_DEL_PAD}, {"NumpadEnter", KEY_ENTER_PAD},
   {"PrintScreen", KEY_PRTSCR}, {"Pause", KEY_PAUSE}, {"ScrollLock", KEY_SCRLOCK},
   {"NumLock", KEY_NUMLOCK}, {"CapsLock", KEY_CAPSLOCK},
};

/* The scancode of a page key name, or 0 for a key the game cannot know. */
static int scancode_of(const char* code)
{
   size_t i;
   if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
      return KEY_A + (code[3] - 'A');
   if (strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
      return KEY_0 + (code[5] - '0');
   if (strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == 0)
      return KEY_0_PAD + (code[6] - '0');
   if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
      int number = code[1] - '0';
      if (code[2] >= '0' && code[2] <= '2' && code[3] == 0 && number == 1)
         number = 10 + (code[2] - '0');
      else if (code[2] != 0)
         number = 0;
      if (number >= 1 && number <= 12)
         return KEY_F1 + number - 1;
   }
   for (i = 0; i < sizeof key_names / sizeof key_names[0]; i++)
      if (strcmp(code, key_names[i].code) == 0)
         return key_names[i].scancode;
   return 0;
}

static void queue_event(int scancode, int ascii, int down, double time)
{
   if (queue_length == EVENT_QUEUE_SIZE)
      return;
   event_queue[(queue_start + queue_length) % EVENT_QUEUE_SIZE] = (KeyEvent){scancode, ascii, down, time};
   queue_length++;
}

/* Where the page writes a key's name (KeyboardEvent.code, ASCII, ended by a zero) before
   web_key_event; plain memory, as the game may be asleep in its yield meanwhile. */
static char key_code[WEB_KEY_CODE_SIZE];

EMSCRIPTEN_KEEPALIVE char* web_key_code(void)
{
   return key_code;
}

/* Called by the page for each key going down or up, named in key_code, at time on the page's
   clock; returns whether the game knows the key. */
EMSCRIPTEN_KEEPALIVE int web_key_event(int ascii, int down, double time)
{
   int scancode;
   key_code[sizeof key_code - 1] = 0;
   scancode = scancode_of(key_code);
   if (!keyboard_on || scancode == 0)
      return scancode != 0;
   queue_event(scancode, ascii, down, time);
   return TRUE;
}

/* For the page's tests: whether the key named in key_code is down for the game now, and how
   many key events wait for the game's next yield. */
EMSCRIPTEN_KEEPALIVE int web_key_is_down(void)
{
   int scancode;
   key_code[sizeof key_code - 1] = 0;
   scancode = scancode_of(key_code);
   return scancode != 0 && key[scancode] != 0;
}

EMSCRIPTEN_KEEPALIVE int web_key_events_waiting(void)
{
   return queue_length;
}

/* Called by the page when it loses the focus: every key held is let go. */
EMSCRIPTEN_KEEPALIVE void web_release_all_keys(void)
{
   int scancode;
   if (!keyboard_on)
      return;
   for (scancode = 1; scancode < KEY_MAX; scancode++)
      if (key[scancode])
         queue_event(scancode, 0, FALSE, emscripten_get_now());
}

/* Called as a tick due at time begins: applies, in order, the queued events the player made up to
   then. A key changes at most once a tick, so that every press and every release is seen by at
   least one tick: a tap shorter than a tick, or one whose press and release arrived together,
   still counts, and so does a quick tap after it. The events after a waiting one wait with it. */
void web_keyboard_begin_tick(double time)
{
   ticks_begun++;
   while (queue_length > 0) {
      const KeyEvent event = event_queue[queue_start];
      if (event.time > time)
         return;
      if (!key[event.scancode] != !event.down) {
         if (changed_at[event.scancode] == ticks_begun)
            return;
         changed_at[event.scancode] = ticks_begun;
         if (event.down)
            _handle_key_press(event.ascii, event.scancode);
         else
            _handle_key_release(event.scancode);
      }
      queue_start = (queue_start + 1) % EVENT_QUEUE_SIZE;
      queue_length--;
   }
}

static int web_keyboard_init(void)
{
   queue_start = queue_length = 0;
   ticks_begun = 0;
   memset(changed_at, 0, sizeof changed_at);
   keyboard_on = TRUE;
   return 0;
}

static void web_keyboard_exit(void)
{
   keyboard_on = FALSE;
}

KEYBOARD_DRIVER keyboard_web = {
   .id = KEYBOARD_WEB,
   .name = empty_string,
   .desc = empty_string,
   .ascii_name = "Web keyboard",
   .autorepeat = FALSE,
   .init = web_keyboard_init,
   .exit = web_keyboard_exit,
};
