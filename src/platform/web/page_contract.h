/* Everything the page and the program say to each other: the calls each side makes and the buffer they share (page/contract.js mirrors it). */
#ifndef WEB_PAGE_CONTRACT_H
#define WEB_PAGE_CONTRACT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of the key name buffer: a KeyboardEvent.code in ASCII, ended by a zero (at most 31 letters). */
#define WEB_KEY_CODE_SIZE 32

/* --- The program calls the page: allegro/web_library.js hands each to the page's Module.page --- */
void web_page_message(const char* text);  /* message: a message box's text, shown until dismissed */
void web_page_title(const char* text);    /* title: the window's title, for the tab */
void web_page_screen(const char* name);   /* screen: the screen the game runs now (intro, title, race) */
void web_page_wait_for_frame(void);       /* waitForFrame: sleeps until the browser's next frame */
/* show: opaque RGBA pixels of the whole width x height picture in the program's memory, of which rows
   first_row to first_row + rows - 1 changed since the last call */
void web_page_show(const void* pixels, int width, int height, int first_row, int rows);
/* openAudio: opens the sound output, pulling frames stereo frames at a time through web_sound_mix;
   returns its sample rate, or 0 with the reason in error (error_size bytes) */
int web_page_audio_open(int frames, char* error, int error_size);
void web_page_audio_close(void);          /* closeAudio: the sound output ends */
/* race: the sprint "started" (time_text empty) or "finished" in time_text, as the result shows it */
void web_page_race(const char* what, const char* time_text);

/* --- The page calls the program: exported as Module._NAME --- */
char* web_key_code(void);                 /* the key name buffer, WEB_KEY_CODE_SIZE bytes */
/* the key named in the buffer went down or up at time (performance.now(), ms); whether the game knows it */
int web_key_event(int ascii, int down, double time);
void web_set_away(int away);              /* the page went away (hidden, frozen, out of view, paused) or came back */
void web_release_all_keys(void);          /* every key held is let go (focus lost, page hidden) */
short* web_sound_mix(void);               /* the next frames stereo 16-bit signed frames of sound */
/* For the page's tools and tests: */
int web_key_is_down(void);                /* whether the key named in the buffer is down for the game */
int web_key_events_waiting(void);         /* key events waiting for the game's next yield */
double web_sound_seconds_mixed(void);     /* seconds of sound mixed since the start */
const void* web_display_screen(void);     /* Allegro's screen in memory: bytes R, G, B and an unused fourth */

#ifdef __cplusplus
}
#endif

#endif
