/* The browser port's graphics driver: a 640x480 32-bit screen in memory, copied to the page's canvas. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"

#include <stdlib.h>

#define WEB_WIDTH 640
#define WEB_HEIGHT 480

/* Implemented in the page's glue (web_library.js): pixels are bytes R, G, B and an unused fourth. */
extern void web_page_show(const void* pixels, int width, int height);

static void* screen_pixels = NULL;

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
   if (!screen_pixels) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   b = _make_bitmap(w, h, (uintptr_t)screen_pixels, &gfx_web, color_depth, w * 4);
   if (!b) {
      free(screen_pixels);
      screen_pixels = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   /* The canvas takes bytes in the order red, green, blue. */
   _rgb_r_shift_32 = 0;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 16;
   _rgb_a_shift_32 = 24;
   return b;
}

static void web_display_exit(BITMAP* b)
{
   (void)b;
   free(screen_pixels);
   screen_pixels = NULL;
}

void web_display_show(void)
{
   if (screen_pixels)
      web_page_show(screen_pixels, WEB_WIDTH, WEB_HEIGHT);
}
