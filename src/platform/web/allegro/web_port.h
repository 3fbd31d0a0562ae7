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

/* Shows the screen in the page, waits for the browser's next frame, then brings in the key
   events that arrived meanwhile and advances the timers by the time that has passed. */
void web_port_yield(void);

/* Inside the port: the keyboard's queued events applied at a yield, and the timer's advance. */
void web_keyboard_apply_events(void);
void web_timer_advance(void);
long long web_timer_delivered(void);  /* timer units handed to Allegro since the start */
long web_timer_shortest_period(void);  /* of the installed timers, in timer units; 0 without timers */
void web_display_show(void);

#ifdef __cplusplus
}
#endif

#endif
