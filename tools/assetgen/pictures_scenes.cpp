// The pictures drawn by code: the scrolling stadium background, the intro splash and the title screen.
#include "pictures_draw.h"

#include "formats/layout.h"

namespace {

// A constant width is checked at compile time by the assert below, so a layout that needs a wider
// background stops the build instead of giving a picture that runs out.
constexpr int BACKGROUND_WIDTH = 560;
static_assert(BACKGROUND_WIDTH >= BACKGROUND_MIN_WIDTH, "the race scrolls the background up to the finish");
constexpr int SCREEN_WIDTH = BUFFER_WIDTH;
constexpr int SCREEN_HEIGHT = BUFFER_HEIGHT;
constexpr int START_LINE_X = 45;                          // just ahead of the runner's toes in the set pose
// Derived from RACE_LENGTH so that the painted line and the distance boards move together when the
// length of the race changes.
constexpr int FINISH_LINE_X = START_LINE_X + RACE_LENGTH;  // where the race ends

// Rows of the stadium, shared by the background and the title scenery.
constexpr int ROOF_ROW = 9;
constexpr int STAND_TOP = 11;
// The rows stack without overlap: roof 9-10, tiers from 11, wall 30-34, kerb 35, and track from 36
// down. Moving one constant means checking its neighbours, as several functions add fixed offsets
// to them.
constexpr int WALL_TOP = 30;
constexpr int KERB_ROW = 35;
const int lane_line_rows[] = {40, 47, 58};  // rows 49-56 stay plain for the game's prompt

const Rgb sky_top{72, 130, 220};
const Rgb sky_low{168, 210, 246};
const Rgb track_colour{184, 78, 56};
const Rgb lane_white{236, 232, 226};
const Rgb board_dark{24, 24, 36};

// Both end rows are included: y0 gets depth 0 and y1 gets depth 1. The cast keeps the division
// from truncating to 0 on the rows between, and a single-row area takes depth 0 instead of
// dividing by zero.
void vertical_gradient(BITMAP* bitmap, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom)
{
    for (int y = y0; y <= y1; ++y) {
        float depth = y1 > y0 ? static_cast<float>(y - y0) / (y1 - y0) : 0.0f;
        hline(bitmap, x0, y, x1, colour_of(mix(top, bottom, depth)));
    }
}

// Three rows of different length make the rounded shape. A width of 8 gives 4 pixels on top, 8 in
// the middle and 6 below, the last tinted towards the sky as a shaded underside.
void draw_cloud(BITMAP* bitmap, int x, int y, int width, Rgb colour)
{
    int c = colour_of(colour);
    hline(bitmap, x, y + 1, x + width - 1, c);
    hline(bitmap, x + 2, y, x + width - 3, c);
    hline(bitmap, x + 1, y + 2, x + width - 2, colour_of(mix(colour, sky_low, 0.4f)));
}

// A floodlight mast rising from the roof, its lamp bank at the top.
void draw_floodlight(BITMAP* bitmap, int x)
{
    // The mast reaches down to the roof row, which draw_roof paints over later, so the foot joins
    // the roof without a gap.
    vline(bitmap, x, 3, ROOF_ROW, colour_of({90, 96, 110}));
    rectfill(bitmap, x - 2, 1, x + 2, 2, colour_of({70, 74, 86}));
    for (int i = -2; i <= 2; i += 2)
        putpixel(bitmap, x + i, 1, colour_of({255, 250, 200}));
}

// Tiers of seats, each filled at random with spectators (a head over a shirt).
void draw_stands(BITMAP* bitmap, int width, Random& random)
{
    const Rgb shirts[] = {{230, 60, 60}, {250, 210, 60}, {70, 140, 230}, {250, 250, 250}, {60, 170, 90},
                          {240, 130, 40}, {170, 80, 190}, {40, 40, 60},   {250, 120, 160}};
    const Rgb heads[] = {{238, 186, 140}, {200, 140, 96}, {140, 90, 60}, {96, 60, 40}, {60, 40, 30}, {230, 200, 120}};
    const Rgb seat{54, 92, 160};
    for (int tier = 0; tier < 6; ++tier) {
        // Each tier takes three rows: heads, shirts, then the step. Tier 0 starts at row 11 and
        // tier 5 at row 26, so its step lies on row 28.
        int top = STAND_TOP + tier * 3;
        // Falls from 0.45 on the top tier to 0.10 on the lowest.
        float shade = 0.45f - tier * 0.07f;  // the upper tiers sit in the roof's shadow
        Rgb step = mix({196, 196, 204}, {40, 40, 56}, shade);
        hline(bitmap, 0, top + 2, width - 1, colour_of(step));
        for (int x = 0; x < width; ++x) {
            // About 78 columns in 100 hold a spectator. An empty seat uses one random number and a
            // taken one uses three, so changing this share also shifts the banners and track
            // specks drawn later from the same generator.
            bool occupied = random_below(random, 100) < 78;
            Rgb head = occupied ? heads[random_below(random, 6)] : seat;
            // Head and shirt are picked in separate statements, which fixes the order of the two
            // draws. The limits 6 and 9 must match the lengths of the arrays above.
            Rgb shirt = occupied ? shirts[random_below(random, 9)] : seat;
            putpixel(bitmap, x, top, colour_of(mix(head, {20, 20, 40}, shade)));
            putpixel(bitmap, x, top + 1, colour_of(mix(shirt, {20, 20, 40}, shade)));
        }
    }
}

// Supporters' banners hung over the front of the stand.
void draw_banners(BITMAP* bitmap, int width, Random& random)
{
    const Rgb colours[][2] = {{{230, 40, 50}, {250, 250, 250}},
                              {{30, 90, 200}, {250, 220, 60}},
                              {{40, 160, 80}, {250, 250, 250}},
                              {{250, 200, 40}, {30, 30, 40}}};
    // The last possible start is width - 13 and the longest banner is 13 pixels, so even that one
    // ends exactly on the last column.
    for (int x = 12 + random_below(random, 20); x < width - 12; x += 50 + random_below(random, 40)) {
        int length = 8 + random_below(random, 6);
        int top = WALL_TOP - 4;
        const Rgb* pair = colours[random_below(random, 4)];
        rectfill(bitmap, x, top, x + length - 1, WALL_TOP - 1, colour_of(pair[0]));
        hline(bitmap, x, top + 1, x + length - 1, colour_of(pair[1]));
    }
}

void draw_digits(BITMAP* bitmap, const PixelMap& digits, int number, int x, int y, Rgb colour)
{
    std::string text = std::to_string(number);
    for (char c : text) {
        const PixelFrame* glyph = find_frame(digits, std::string(1, c));
        // A character without a frame is left out, but x still advances, so the remaining digits
        // keep their places.
        if (glyph != nullptr)
            draw_frame_shape(bitmap, *glyph, digits.width, x, y, colour_of(colour));
        x += digits.width + 1;
    }
}

// A white board with the distance in metres, standing on the wall, and a tick on the kerb.
void draw_distance_marker(BITMAP* bitmap, const PixelMap& digits, int x, int metres)
{
    // Every digit takes its width plus one column of spacing, less the spacing after the last.
    // With digits 3 wide, "10" gives 2 * 4 - 1 = 7, so left is x - 4, right is x + 4 and the text
    // fills x - 3 to x + 3, centred on the mark.
    int text_width = static_cast<int>(std::to_string(metres).size()) * (digits.width + 1) - 1;
    int left = x - text_width / 2 - 1;
    int right = left + text_width + 1;
    rectfill(bitmap, left - 1, WALL_TOP - 3, right + 1, WALL_TOP + 5, colour_of(board_dark));
    rectfill(bitmap, left, WALL_TOP - 2, right, WALL_TOP + 4, colour_of({250, 250, 240}));
    draw_digits(bitmap, digits, metres, left + 1, WALL_TOP - 1, board_dark);
    // Drawn after the board because the dark frame reaches down to the kerb row and would hide the
    // upper half of the tick.
    vline(bitmap, x, KERB_ROW, KERB_ROW + 1, colour_of(lane_white));
}

// Squares of two colours across the track, two pixels wide.
void draw_chequered_line(BITMAP* bitmap, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int i = 0; i < 2; ++i)
            putpixel(bitmap, x + i, y, colour_of(((y / 2 + i) % 2) == 0 ? Rgb{250, 250, 250} : Rgb{20, 20, 24}));
}

// The finish: a chequered line and a tall post with a chequered banner beside it.
void draw_finish(BITMAP* bitmap, int x)
{
    // The banners reach from x - 11 to x + 12, so the background needs that much room on both
    // sides of the line.
    draw_chequered_line(bitmap, x, KERB_ROW + 1, SCREEN_HEIGHT - 1);
    vline(bitmap, x + 3, STAND_TOP + 2, KERB_ROW, colour_of({210, 210, 220}));
    vline(bitmap, x + 4, STAND_TOP + 2, KERB_ROW, colour_of({120, 120, 136}));
    for (int y = 0; y < 6; ++y)
        for (int i = 0; i < 8; ++i)
            putpixel(bitmap, x + 5 + i, STAND_TOP + 2 + y,
                     colour_of(((y / 2 + i / 2) % 2) == 0 ? Rgb{250, 250, 250} : Rgb{20, 20, 24}));
    // The left banner swaps the two colours, so that the cells next to both posts match: light in
    // the top two rows.
    vline(bitmap, x - 3, STAND_TOP + 2, KERB_ROW, colour_of({210, 210, 220}));
    for (int y = 0; y < 6; ++y)
        for (int i = 0; i < 8; ++i)
            putpixel(bitmap, x - 11 + i, STAND_TOP + 2 + y,
                     colour_of(((y / 2 + i / 2) % 2) == 0 ? Rgb{20, 20, 24} : Rgb{250, 250, 250}));
}

// The barrier in front of the stands, the kerb and the lanes, from wall top to the bottom row.
void draw_track(BITMAP* bitmap, int width, Random& random)
{
    vertical_gradient(bitmap, 0, WALL_TOP, width - 1, KERB_ROW - 1, {40, 70, 150}, {26, 46, 104});
    // Goes over the first row of the gradient as a lit upper edge.
    hline(bitmap, 0, WALL_TOP, width - 1, colour_of({110, 150, 220}));
    for (int x = 0; x < width; ++x)
        putpixel(bitmap, x, KERB_ROW, colour_of((x / 3) % 2 == 0 ? Rgb{236, 236, 236} : Rgb{190, 190, 196}));
    vertical_gradient(bitmap, 0, KERB_ROW + 1, width - 1, SCREEN_HEIGHT - 1, mix(track_colour, {60, 20, 20}, 0.2f),
                      track_colour);
    // Three specks per column on average roughen the surface. Positions may repeat, which merely
    // leaves fewer specks. The lane lines come afterwards so that no speck breaks them.
    for (int i = 0; i < width * 3; ++i) {
        int x = random_below(random, width);
        int y = KERB_ROW + 1 + random_below(random, SCREEN_HEIGHT - KERB_ROW - 1);
        putpixel(bitmap, x, y, colour_of(mix(track_colour, {90, 30, 24}, 0.35f)));
    }
    for (int row : lane_line_rows)
        hline(bitmap, 0, row, width - 1, colour_of(lane_white));
}

void draw_sky(BITMAP* bitmap, int width, Random& random)
{
    vertical_gradient(bitmap, 0, 0, width - 1, ROOF_ROW, sky_top, sky_low);
    // One random number per statement: the order of a call's arguments differs between processors.
    for (int x = random_below(random, 30); x < width; x += 40 + random_below(random, 50)) {
        const int size = 8 + random_below(random, 10);
        const int y = 2 + random_below(random, 4);
        draw_cloud(bitmap, x, y, size, {246, 248, 252});
    }
}

void draw_roof(BITMAP* bitmap, int width)
{
    hline(bitmap, 0, ROOF_ROW, width - 1, colour_of({210, 214, 222}));
    hline(bitmap, 0, ROOF_ROW + 1, width - 1, colour_of({70, 74, 90}));
    // The pillars stand in front of the crowd, so this has to run after draw_stands.
    for (int x = 6; x < width; x += 24)
        vline(bitmap, x, ROOF_ROW + 1, STAND_TOP + 17, colour_of({110, 114, 130}));
}

}  // namespace

// Paints from back to front, each step covering parts of the one before. The fixed seed and the
// single generator passed through the steps make every run give the same picture; reordering the
// steps that use it changes the crowd, banners and specks. The caller receives the bitmap and has
// to destroy it.
BITMAP* draw_background(const ArtMaps& maps)
{
    BITMAP* bitmap = create_bitmap(BACKGROUND_WIDTH, SCREEN_HEIGHT);
    Random random{20240611u};
    draw_sky(bitmap, BACKGROUND_WIDTH, random);
    for (int x = 70; x < BACKGROUND_WIDTH; x += 140)
        draw_floodlight(bitmap, x);
    draw_stands(bitmap, BACKGROUND_WIDTH, random);
    draw_roof(bitmap, BACKGROUND_WIDTH);
    draw_banners(bitmap, BACKGROUND_WIDTH, random);
    draw_track(bitmap, BACKGROUND_WIDTH, random);

    vline(bitmap, START_LINE_X, KERB_ROW + 1, SCREEN_HEIGHT - 1, colour_of(lane_white));
    for (int metres = 10; metres < 100; metres += 10) {
        // Multiplying before dividing matters in integer arithmetic, since metres / 100 alone
        // would be 0 for every board. With a race of 450 pixels, the 10 metre board would stand at
        // 45 + 45 = 90.
        int x = START_LINE_X + (FINISH_LINE_X - START_LINE_X) * metres / 100;
        draw_distance_marker(bitmap, maps.digits, x, metres);
    }
    draw_finish(bitmap, FINISH_LINE_X);
    return bitmap;
}

// The sky gradient runs down to row 40 although the skyline starts at 36, so the gaps in the
// ragged row 35 show sky. The caller owns the returned bitmap.
BITMAP* draw_intro(const ArtMaps& maps)
{
    BITMAP* bitmap = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    vertical_gradient(bitmap, 0, 0, SCREEN_WIDTH - 1, 40, {24, 30, 84}, {250, 150, 80});
    Random random{7u};
    for (int i = 0; i < 14; ++i) {
        const int y = random_below(random, 14);
        const int x = random_below(random, SCREEN_WIDTH);
        putpixel(bitmap, x, y, colour_of({230, 230, 255}));
    }
    const Rgb silhouette{40, 30, 60};
    rectfill(bitmap, 0, 36, SCREEN_WIDTH - 1, 43, colour_of(silhouette));
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        // About two columns in three rise one pixel higher, giving the skyline an uneven top.
        if (random_below(random, 3) != 0)
            putpixel(bitmap, x, 35, colour_of(silhouette));
        // Lit windows on rows 37, 39 and 41, each with a chance of one in four.
        for (int y = 37; y < 43; y += 2)
            if (random_below(random, 4) == 0)
                putpixel(bitmap, x, y, colour_of(mix(silhouette, {250, 170, 90}, 0.35f)));
    }
    vertical_gradient(bitmap, 0, 44, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, {150, 60, 48}, {196, 86, 60});
    for (int row : {44, 49, 58})
        hline(bitmap, 0, row, SCREEN_WIDTH - 1, colour_of(lane_white));

    // Speed streaks behind the runner on rows 40, 43, 46 and 49. They shorten from 21 to 15 pixels
    // and fade towards orange, and all end left of the runner's column 34.
    for (int i = 0; i < 4; ++i)
        hline(bitmap, 6 + i * 3, 40 + i * 3, 26 + i, colour_of(mix({255, 240, 210}, {250, 150, 80}, i * 0.2f)));
    const PixelFrame* stride = find_frame(maps.runner_run, "3");
    // Without a frame named "3" the splash is still made, just without the runner.
    if (stride != nullptr)
        draw_frame(bitmap, *stride, maps.runner_run.width, 34, 36, 2);

    draw_logo_text(bitmap, maps.letters, "TAP", 23, 3, 2, {255, 246, 150}, {250, 140, 30}, {30, 16, 50});
    draw_logo_text(bitmap, maps.letters, "SPRINT", 5, 19, 2, {255, 246, 150}, {250, 140, 30}, {30, 16, 50});
    return bitmap;
}

// Uses no random numbers, so the result depends only on the art maps, the font and the constants.
// The caller owns the returned bitmap.
BITMAP* draw_title(const ArtMaps& maps)
{
    BITMAP* bitmap = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    vertical_gradient(bitmap, 0, 0, SCREEN_WIDTH - 1, 35, {20, 28, 72}, {44, 60, 130});
    draw_logo_text(bitmap, maps.letters, "TAP SPRINT", 11, 4, 1, {255, 246, 150}, {250, 140, 30}, {8, 10, 30});
    hline(bitmap, 11, 14, 69, colour_of({226, 44, 56}));
    // A background of -1 makes Allegro draw only the letters, leaving the gradient visible around
    // them.
    textout_ex(bitmap, font, "RUN", TITLE_ENTRY_LEFT, TITLE_ENTRY_TOP[0], colour_of({250, 250, 250}), -1);
    textout_ex(bitmap, font, "HELP", TITLE_ENTRY_LEFT, TITLE_ENTRY_TOP[1], colour_of({250, 250, 250}), -1);

    vertical_gradient(bitmap, 0, 36, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, {150, 60, 48}, {196, 86, 60});
    for (int row : {36, 44, 52})
        hline(bitmap, 0, row, SCREEN_WIDTH - 1, colour_of(lane_white));
    const PixelFrame* standing = find_frame(maps.runner_run, "0");
    if (standing != nullptr)
        draw_frame(bitmap, *standing, maps.runner_run.width, 36, 40);
    return bitmap;
}
