/* The browser port's timer driver, without threads: at each yield the timers advance by the time passed. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"
#include "../page_contract.h"

#include <emscripten.h>

/* The longest step handed over at once, in milliseconds: a tab hidden for an hour comes back as
   ten seconds, which is still more than any backlog the game keeps. */
#define LONGEST_STEP_MS 10000.0

/* The page's times (performance.now()) at which the shortest timer's periods delivered at the last
   yield fell due, oldest first: the game's ticks, each run with the keys of its own moment. More
   than fit here (a backlog) share the last time. */
#define DUE_TIMES_SIZE 512

static double last_ms = 0.0;
static double fraction = 0.0;         /* timer units not yet handed over */
static int timer_on = FALSE;
static double away_since = -1.0;      /* while the page is away (hidden, frozen, out of view, paused) */
static double due_times[DUE_TIMES_SIZE];
static int due_count = 0;
static int due_taken = 0;

static int web_timer_init(void)
{
   last_ms = emscripten_get_now();
   fraction = 0.0;
   due_count = due_taken = 0;
   timer_on = TRUE;
   return 0;
}

static void web_timer_exit(void)
{
   timer_on = FALSE;
}

static int shortest_timer(void)
{
   int shortest = -1;
   int i;
   for (i = 0; i < MAX_TIMERS; i++)
      if ((_timer_queue[i].proc || _timer_queue[i].param_proc) && _timer_queue[i].speed > 0 &&
          (shortest < 0 || _timer_queue[i].speed < _timer_queue[shortest].speed))
         shortest = i;
   return shortest;
}

/* The times at which the shortest timer falls due within the next whole units, starting from
   start_ms, at which the units not yet handed over (fraction) had already passed. */
static void note_due_times(int whole, double start_ms, double units_before)
{
   const int timer = shortest_timer();
   const double ms_per_unit = 1000.0 / TIMERS_PER_SECOND;
   long at;
   due_count = due_taken = 0;
   if (timer < 0)
      return;
   for (at = _timer_queue[timer].counter; at <= whole; at += _timer_queue[timer].speed) {
      const double time = start_ms + (at - units_before) * ms_per_unit;
      if (due_count < DUE_TIMES_SIZE)
         due_times[due_count++] = time;
      else
         due_times[DUE_TIMES_SIZE - 1] = time;
   }
}

void web_timer_advance(void)
{
   /* Away, the clock stands still: the time passed meanwhile is never handed over. */
   const double now = away_since >= 0.0 ? away_since : emscripten_get_now();
   double elapsed = now - last_ms;
   const double start_ms = last_ms;
   double units;
   double units_before;
   int whole;
   last_ms = now;
   due_count = due_taken = 0;
   if (!timer_on)
      return;
   if (elapsed < 0.0)
      elapsed = 0.0;
   if (elapsed > LONGEST_STEP_MS)
      elapsed = LONGEST_STEP_MS;
   units_before = fraction;
   units = elapsed * TIMERS_PER_SECOND / 1000.0 + fraction;
   whole = (int)units;
   fraction = units - whole;
   if (whole > 0) {
      note_due_times(whole, start_ms, units_before);
      _handle_timer_tick(whole);
   }
}

/* The time of the next tick the game runs (the shortest timer's next period delivered at the last
   yield); the last one's once all are taken. */
double web_timer_next_due(void)
{
   if (due_count == 0)
      return last_ms;
   if (due_taken < due_count)
      return due_times[due_taken++];
   return due_times[due_count - 1];
}

/* Called by the page when it goes away (hidden, frozen, out of view, paused by its host) and when
   it is back: the time away is never handed to the timers, so the game's clock neither runs on nor
   jumps when the player returns. */
EMSCRIPTEN_KEEPALIVE void web_set_away(int away)
{
   const double now = emscripten_get_now();
   if (away && away_since < 0.0) {
      away_since = now;
   } else if (!away && away_since >= 0.0) {
      last_ms += now - away_since;
      away_since = -1.0;
   }
}

TIMER_DRIVER timer_web = {
   .id = TIMER_WEB,
   .name = empty_string,
   .desc = empty_string,
   .ascii_name = "Web timer",
   .init = web_timer_init,
   .exit = web_timer_exit,
};
