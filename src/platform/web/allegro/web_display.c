/* The browser port's graphics driver: a 640x480 32-bit screen in memory, handed to the page's canvas
   only when its pixels have changed. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"
#include "../page_contract.h"

#include <emscripten.h>
#include <stdint.h>
#include <stdlib.h>

#define WEB_WIDTH 640
#define WEB_HEIGHT 480

#define OPAQUE 0xff000000u  /* the canvas's alpha byte, which Allegro's colours leave 0 */

static uint32_t* screen_pixels = NULL;
static uint32_t* shown_pixels = NULL;  /* what the canvas shows, opaque */

static BITMAP* web_display_init(int w, int h, int v_w, int v_h, int color_depth);
static void web_display_exit(BITMAP* b);

GFX_DRIVER gfx_web = {
   .id = GFX_WEB,
   .name = empty_string,
   .desc = empty_string,
   .ascii_name = "Web canvas",
   .init = web_display_init,
   .exit = web_display_exit,
   .w = WEB_WIDTH,
   .h = WEB_HEIGHT,
   .linear = TRUE,
   .vid_mem = WEB_WIDTH * WEB_HEIGHT * 4,
   .windowed = TRUE,
};

static BITMAP* web_display_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP* b;
   if (w != WEB_WIDTH || h != WEB_HEIGHT || (v_w != 0 && v_w != w) || (v_h != 0 && v_h != h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The page shows only 640x480"));
      return NULL;
   }
   if (color_depth != 32) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The page shows only 32-bit colour"));
      return NULL;
   }
   screen_pixels = calloc(WEB_WIDTH * WEB_HEIGHT, 4);
   shown_pixels = calloc(WEB_WIDTH * WEB_HEIGHT, 4);
   if (!screen_pixels || !shown_pixels) {
      free(screen_pixels);
      free(shown_pixels);
      screen_pixels = shown_pixels = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   b = _make_bitmap(w, h, (uintptr_t)screen_pixels, &gfx_web, color_depth, w * 4);
   if (!b) {
      free(screen_pixels);
      free(shown_pixels);
      screen_pixels = shown_pixels = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   /* The canvas takes bytes in the order red, green, blue. */
   _rgb_r_shift_32 = 0;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 16;
   _rgb_a_shift_32 = 24;
   /* Nothing has been shown yet: every row of the first picture differs from this. */
   for (int i = 0; i < WEB_WIDTH * WEB_HEIGHT; i++)
      shown_pixels[i] = 0x00ffffffu;
   return b;
}

static void web_display_exit(BITMAP* b)
{
   (void)b;
   free(screen_pixels);
   free(shown_pixels);
   screen_pixels = shown_pixels = NULL;
}

typedef uint64_t __attribute__((may_alias)) PixelPair;

/* Whether a row of the screen differs from the row shown: two pixels at a time, reading only. */
static int row_changed(const uint32_t* from, const uint32_t* to)
{
   const uint64_t opaque = (uint64_t)OPAQUE << 32 | OPAQUE;
   const PixelPair* a = (const PixelPair*)from;
   const PixelPair* b = (const PixelPair*)to;
   uint64_t differing = 0;
   for (int x = 0; x < WEB_WIDTH / 2; x++)
      differing |= (a[x] | opaque) ^ b[x];
   return differing != 0;
}

/* Brings the rows of the screen that changed into shown_pixels, opaque, and hands just those rows
   to the page; a picture like the one on the canvas costs one reading pass over memory. */
void web_display_show(void)
{
   int first_row = -1;
   int last_row = -1;
   if (!screen_pixels)
      return;
   for (int y = 0; y < WEB_HEIGHT; y++) {
      const uint32_t* from = screen_pixels + y * WEB_WIDTH;
      uint32_t* to = shown_pixels + y * WEB_WIDTH;
      if (!row_changed(from, to))
         continue;
      for (int x = 0; x < WEB_WIDTH; x++)
         to[x] = from[x] | OPAQUE;
      if (first_row < 0)
         first_row = y;
      last_row = y;
   }
   if (first_row >= 0)
      web_page_show(shown_pixels, WEB_WIDTH, WEB_HEIGHT, first_row, last_row - first_row + 1);
}

/* Allegro's screen in memory, for the page's tools: bytes R, G, B and an unused fourth. */
EMSCRIPTEN_KEEPALIVE const void* web_display_screen(void)
{
   return screen_pixels;
}
