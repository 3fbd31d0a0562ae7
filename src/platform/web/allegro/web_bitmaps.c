/* The browser port's bitmaps: the routines of the 32-bit screen and memory bitmaps, and the 8- and 24-bit
   bitmaps Allegro's BMP reader fills before a picture becomes 32-bit; only these are linked. */
#include "allegro.h"
#include "allegro/internal/aintern.h"

#include <stdint.h>
#include <string.h>

void _linear_draw_sprite32_end(void);
void _linear_blit32_end(void);

static void web_stretch_blit(BITMAP* source, BITMAP* dest, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                             int dh, int masked);

/* What the 32-bit bitmaps draw: pixels, lines, rectangles, plain and flipped sprites, text, every
   blit, and the stretch onto the screen. Left empty, so none of their code is sent to the page:
   translucent, lit, Gouraud and run-length sprites, 8-bit sprites, draw_sprite_ex, triangles,
   polygons, 3D, circles, ellipses, arcs, splines, flood fill and rotation (a call to one of them
   stops the program). */
static GFX_VTABLE vtable32 = {
   .color_depth = 32,
   .mask_color = MASK_COLOR_32,
   .unwrite_bank = _stub_unbank_switch,
   .getpixel = _linear_getpixel32,
   .putpixel = _linear_putpixel32,
   .vline = _linear_vline32,
   .hline = _linear_hline32,
   .hfill = _linear_hline32,
   .line = _normal_line,
   .fastline = _fast_line,
   .rectfill = _normal_rectfill,
   .draw_sprite = _linear_draw_sprite32,
   .draw_sprite_v_flip = _linear_draw_sprite_v_flip32,
   .draw_sprite_h_flip = _linear_draw_sprite_h_flip32,
   .draw_sprite_vh_flip = _linear_draw_sprite_vh_flip32,
   .draw_character = _linear_draw_character32,
   .draw_glyph = _linear_draw_glyph32,
   .blit_from_memory = _linear_blit32,
   .blit_to_memory = _linear_blit32,
   .blit_from_system = _linear_blit32,
   .blit_to_system = _linear_blit32,
   .blit_to_self = _linear_blit32,
   .blit_to_self_forward = _linear_blit32,
   .blit_to_self_backward = _linear_blit_backward32,
   .blit_between_formats = _blit_between_formats,
   .masked_blit = _linear_masked_blit32,
   .clear_to_color = _linear_clear_to_color32,
   .do_stretch_blit = web_stretch_blit,
   .draw_sprite_end = _linear_draw_sprite32_end,
   .blit_end = _linear_blit32_end,
   .rect = _soft_rect,
};

/* A picture as the BMP reader reads it: cleared, written through its rows, blitted into a 32-bit
   bitmap, destroyed. */
static GFX_VTABLE vtable8 = {
   .color_depth = 8,
   .mask_color = MASK_COLOR_8,
   .unwrite_bank = _stub_unbank_switch,
   .getpixel = _linear_getpixel8,
   .putpixel = _linear_putpixel8,
   .blit_between_formats = _blit_between_formats,
   .clear_to_color = _linear_clear_to_color8,
};

static GFX_VTABLE vtable24 = {
   .color_depth = 24,
   .mask_color = MASK_COLOR_24,
   .unwrite_bank = _stub_unbank_switch,
   .getpixel = _linear_getpixel24,
   .putpixel = _linear_putpixel24,
   .blit_between_formats = _blit_between_formats,
   .clear_to_color = _linear_clear_to_color24,
};

/* Allegro keeps this list apart so that a program can name its own: create_bitmap_ex and
   set_gfx_mode find a depth's routines here, and any other depth is refused. */
_VTABLE_INFO _vtable_list[] = {
   { 8, &vtable8 },
   { 24, &vtable24 },
   { 32, &vtable32 },
   { 0, NULL }
};

/* A picture read by the BMP reader, turned into a bitmap of the depth in use (readbmp.c's helper,
   without the other file types that file registers): an 8-bit picture through its own palette. */
BITMAP* _fixup_loaded_bitmap(BITMAP* bmp, PALETTE pal, int bpp)
{
   BITMAP* converted = create_bitmap_ex(bpp, bmp->w, bmp->h);
   if (converted) {
      const int from_palette = bitmap_color_depth(bmp) == 8 && pal;
      if (from_palette)
         select_palette(pal);
      blit(bmp, converted, 0, 0, 0, 0, bmp->w, bmp->h);
      if (from_palette)
         unselect_palette();
   }
   destroy_bitmap(bmp);
   return converted;
}

/* A 32-bit bitmap stretched onto the screen. The game's enlargement by a whole number, inside both
   bitmaps and unmasked, copies each pixel that many times along a row and the row that many times,
   which is what Allegro's stretcher gives for it; any other stretch is Allegro's own. */
static void web_stretch_blit(BITMAP* source, BITMAP* dest, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                             int dh, int masked)
{
   const int left = dest->clip ? dest->cl : 0;
   const int top = dest->clip ? dest->ct : 0;
   const int right = dest->clip ? dest->cr : dest->w;
   const int bottom = dest->clip ? dest->cb : dest->h;
   const int factor = sw > 0 ? dw / sw : 0;
   if (!masked && factor > 0 && dw == sw * factor && dh == sh * factor && bitmap_color_depth(dest) == 32 &&
       is_linear_bitmap(dest) && is_memory_bitmap(source) && sx >= 0 && sy >= 0 && sx + sw <= source->w &&
       sy + sh <= source->h && dx >= left && dy >= top && dx + dw <= right && dy + dh <= bottom) {
      for (int row = 0; row < sh; row++) {
         const uint32_t* from = (const uint32_t*)source->line[sy + row] + sx;
         uint32_t* first = (uint32_t*)bmp_write_line(dest, dy + row * factor) + dx;
         uint32_t* to = first;
         for (int x = 0; x < sw; x++)
            for (int copy = 0; copy < factor; copy++)
               *to++ = from[x];
         for (int copy = 1; copy < factor; copy++)
            memcpy((uint32_t*)bmp_write_line(dest, dy + row * factor + copy) + dx, first, dw * sizeof(uint32_t));
      }
      bmp_unwrite_line(dest);
      return;
   }
   /* Allegro calls this hook whenever it is set: cleared for the one call, its stretcher runs. */
   source->vtable->do_stretch_blit = NULL;
   if (masked)
      masked_stretch_blit(source, dest, sx, sy, sw, sh, dx, dy, dw, dh);
   else
      stretch_blit(source, dest, sx, sy, sw, sh, dx, dy, dw, dh);
   source->vtable->do_stretch_blit = web_stretch_blit;
}
