/* Allegro's platform choice for the browser port: a Unix-like C library (emscripten's), no threads. */
#define ALLEGRO_UNIX
#define ALLEGRO_WEB
