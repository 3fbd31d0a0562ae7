/* The browser port of Allegro: what its drivers share, and the one call the game's platform layer makes. */
#ifndef WEB_PORT_H
#define WEB_PORT_H

#ifdef __cplusplus
extern "C" {
#endif

#define SYSTEM_WEB   AL_ID('W','E','B',' ')
#define GFX_WEB      AL_ID('W','E','B','G')
#define KEYBOARD_WEB AL_ID('W','E','B','K')
#define TIMER_WEB    AL_ID('W','E','B','T')
#define DIGI_WEB     AL_ID('W','E','B','A')

/* Shows the screen in the page, waits for the browser's next frame, then advances the timers by
   the time that has passed (which counts the game's ticks). */
void web_port_yield(void);

/* Called as each tick begins: the key events the player made up to that tick's time go into key[]. */
void web_port_before_tick(void);

/* Inside the port: the keyboard's queued events applied as a tick due at time begins, the
   timer's advance and the time the next tick run was due. */
void web_keyboard_begin_tick(double time);
void web_timer_advance(void);
double web_timer_next_due(void);
void web_display_show(void);

#ifdef __cplusplus
}
#endif

#endif
