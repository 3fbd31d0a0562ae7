/* What the browser port's C library offers Allegro: headers, functions and byte order; no threads, no X. */
/* 32-bit colour for the screen and the game's bitmaps; 8 and 24 bits only for the pictures Allegro's
   BMP reader fills before they become 32-bit (web_bitmaps.c); no 15 or 16 bits. */
#define ALLEGRO_COLOR8
#define ALLEGRO_COLOR24
#define ALLEGRO_COLOR32

#define ALLEGRO_HAVE_DIRENT_H
#define ALLEGRO_HAVE_INTTYPES_H
#define ALLEGRO_HAVE_STDINT_H
#define ALLEGRO_HAVE_SYS_STAT_H
#define ALLEGRO_HAVE_SYS_TIME_H

#define ALLEGRO_HAVE_MEMCMP
#define ALLEGRO_HAVE_MKSTEMP
#define ALLEGRO_HAVE_SYSCONF

#define ALLEGRO_LITTLE_ENDIAN
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_CONSTRUCTOR
