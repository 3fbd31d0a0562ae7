/* The browser port's timer driver, without threads: at each yield the timers advance by the time passed. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"

#include <emscripten.h>

/* The longest step handed over at once, in milliseconds: a tab hidden for an hour comes back as
   ten seconds, which is still more than any backlog the game keeps. */
#define LONGEST_STEP_MS 10000.0

static double last_ms = 0.0;
static double fraction = 0.0;         /* timer units not yet handed over */
static long long delivered = 0;       /* timer units handed over since the start */
static int timer_on = FALSE;

static int web_timer_init(void)
{
   last_ms = emscripten_get_now();
   fraction = 0.0;
   timer_on = TRUE;
   return 0;
}

static void web_timer_exit(void)
{
   timer_on = FALSE;
}

void web_timer_advance(void)
{
   const double now = emscripten_get_now();
   double elapsed = now - last_ms;
   double units;
   int whole;
   last_ms = now;
   if (!timer_on)
      return;
   if (elapsed < 0.0)
      elapsed = 0.0;
   if (elapsed > LONGEST_STEP_MS)
      elapsed = LONGEST_STEP_MS;
   units = elapsed * TIMERS_PER_SECOND / 1000.0 + fraction;
   whole = (int)units;
   fraction = units - whole;
   delivered += whole;
   if (whole > 0)
      _handle_timer_tick(whole);
}

long long web_timer_delivered(void)
{
   return delivered;
}

long web_timer_shortest_period(void)
{
   long shortest = 0;
   int i;
   for (i = 0; i < MAX_TIMERS; i++)
      if ((_timer_queue[i].proc || _timer_queue[i].param_proc) && _timer_queue[i].speed > 0 &&
          (shortest == 0 || _timer_queue[i].speed < shortest))
         shortest = _timer_queue[i].speed;
   return shortest;
}

TIMER_DRIVER timer_web = {
   .id = TIMER_WEB,
   .name = empty_string,
   .desc = empty_string,
   .ascii_name = "Web timer",
   .init = web_timer_init,
   .exit = web_timer_exit,
};
