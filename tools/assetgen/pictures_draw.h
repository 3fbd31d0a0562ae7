// Shared by the picture generator: colour and pixel-map drawing helpers, a fixed random source and the scene painters.
#pragma once

#include "pictures_pixmap.h"

#include <allegro.h>

#include <cstdint>
#include <string>

// An Allegro colour for the current (32-bit) colour depth.
int colour_of(Rgb rgb);

// rgb blended towards other by amount 0..1.
Rgb mix(Rgb rgb, Rgb other, float amount);

// Draws a frame's opaque pixels with its top-left at (x, y), each pixel as a scale x scale block.
void draw_frame(BITMAP* bitmap, const PixelFrame& frame, int width, int x, int y, int scale = 1);

// Draws a frame as a silhouette in one colour (for outlines and shadows).
void draw_frame_shape(BITMAP* bitmap, const PixelFrame& frame, int width, int x, int y, int colour, int scale = 1);

// A small deterministic random source, so every build draws the same pictures.
struct Random {
    std::uint32_t state;
};
int random_below(Random& random, int limit);  // 0 .. limit-1

// The picture generators; each fills a bitmap of the right size from the maps it is given.
struct ArtMaps {
    PixelMap runner_run;
    PixelMap digits;
    PixelMap letters;
};
BITMAP* draw_background(const ArtMaps& maps);
BITMAP* draw_intro(const ArtMaps& maps);
BITMAP* draw_title(const ArtMaps& maps);

// Writes text in the big logo letters, outlined, with its top-left at (x, y); returns its width.
int draw_logo_text(BITMAP* bitmap, const PixelMap& letters, const std::string& text, int x, int y, int scale,
                   Rgb top, Rgb bottom, Rgb outline);
