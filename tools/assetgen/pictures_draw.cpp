// Drawing helpers shared by the picture generator.
#include "pictures_draw.h"

// Packs the colour for the current depth, which start_allegro sets beforehand. The packed value
// can't be blended part by part, so mix works on Rgb and packing comes last.
int colour_of(Rgb rgb)
{
    return makecol(rgb.r, rgb.g, rgb.b);
}

Rgb mix(Rgb rgb, Rgb other, float amount)
{
    // Adding 0.5 before the cast rounds to nearest for the non-negative results that an amount of
    // 0..1 gives: 10 towards 20 by 0.25 is 12.5, which becomes 13.
    auto blend = [amount](int a, int b) { return static_cast<int>(a + (b - a) * amount + 0.5f); };
    return {blend(rgb.r, other.r), blend(rgb.g, other.g), blend(rgb.b, other.b)};
}

// The frame holds a flat list of pixels, row by row, so width must be that of the map it came
// from.
void draw_frame(BITMAP* bitmap, const PixelFrame& frame, int width, int x, int y, int scale)
{
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const Pixel& pixel = frame.pixels[i];
        if (pixel.transparent)
            continue;
        // With width 7 and scale 3, pixel 15 is column 1 of row 2 and lands at x + 3, y + 6.
        int px = x + static_cast<int>(i) % width * scale;
        int py = y + static_cast<int>(i) / width * scale;
        // rectfill includes both corners, hence the - 1.
        rectfill(bitmap, px, py, px + scale - 1, py + scale - 1, colour_of(pixel.colour));
    }
}

// Takes a colour already packed by colour_of, unlike draw_frame, which packs each pixel's own.
void draw_frame_shape(BITMAP* bitmap, const PixelFrame& frame, int width, int x, int y, int colour, int scale)
{
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        if (frame.pixels[i].transparent)
            continue;
        int px = x + static_cast<int>(i) % width * scale;
        int py = y + static_cast<int>(i) / width * scale;
        rectfill(bitmap, px, py, px + scale - 1, py + scale - 1, colour);
    }
}

// The limit must be positive. The upper 16 bits are used because the low bits of such a generator
// repeat after short cycles; they span 0 to 65535, which bounds the result whatever the limit.
// From state 0 the first draw is 15470, so a limit of 100 gives 70.
int random_below(Random& random, int limit)
{
    random.state = random.state * 1664525u + 1013904223u;
    return static_cast<int>((random.state >> 16) % static_cast<std::uint32_t>(limit));
}

// Letters are filled with a top-to-bottom gradient (their map colour is ignored) over an outline one pixel wide.
int draw_logo_text(BITMAP* bitmap, const PixelMap& letters, const std::string& text, int x, int y, int scale,
                   Rgb top, Rgb bottom, Rgb outline)
{
    // One blank letter column, scaled, separates the letters.
    int advance = (letters.width + 1) * scale;
    int pen = x;
    for (char c : text) {
        const PixelFrame* glyph = find_frame(letters, std::string(1, c));
        // Nine copies shifted by up to one screen pixel make the outline, so it stays one pixel
        // wide at any scale. They also cover the letter's inside, which is why the fill needs a
        // second pass.
        if (glyph != nullptr)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    draw_frame_shape(bitmap, *glyph, letters.width, pen + dx, y + dy, colour_of(outline), scale);
        // A character without a glyph draws nothing but still takes up a letter's width.
        pen += advance;
    }
    pen = x;
    int rows = letters.height * scale;
    for (char c : text) {
        const PixelFrame* glyph = find_frame(letters, std::string(1, c));
        if (glyph != nullptr)
            for (std::size_t i = 0; i < glyph->pixels.size(); ++i) {
                if (glyph->pixels[i].transparent)
                    continue;
                int px = pen + static_cast<int>(i) % letters.width * scale;
                int py = y + static_cast<int>(i) / letters.width * scale;
                for (int row = 0; row < scale; ++row) {
                    // Runs from 0 on the top screen row to 1 on the bottom one: with 10 letter
                    // rows at scale 3, row 1 of letter row 4 gives 13 / 29. A single row would
                    // divide by zero, so it takes the top colour.
                    float depth = rows > 1 ? static_cast<float>(py - y + row) / (rows - 1) : 0.0f;
                    hline(bitmap, px, py + row, px + scale - 1, colour_of(mix(top, bottom, depth)));
                }
            }
        pen += advance;
    }
    // Drops the gap after the last letter: three letters 7 wide at scale 2 advance 48 and measure
    // 46. The outline's extra pixel on each side is not counted.
    return pen - x - scale;
}
