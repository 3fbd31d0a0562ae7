// The race drawing pixel by pixel, with fixture sprites of distinct colours.
#include "headless.h"
#include "pictures/pictures.h"
#include "screens/draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One object serves the whole suite. SetUp sends it through enter_race before each test, so a test
// sets only the fields its picture depends on.
RaceState race_state;  // the race being drawn, handed to the drawing

// Allegro's mask colour at 32 bits, which masked drawing skips. No colour defined below equals it,
// so finding it in the buffer would mean a sprite was copied without masking.
const int MASK = makecol32(255, 0, 255);

// The colour encodes the position, so a picture shifted by one column differs at each pixel. Red
// repeats after 256 columns, hence green adds 64 per block: x 300, y 10 gives red 300 - 256 = 44
// and green 64 + 10 = 74. Positions stay distinct while y is below 64. Blue 77 occurs in no sprite
// colour and in neither colour of the text.
int background_colour(int x, int y) { return makecol32(x & 255, (x >> 8) * 64 + y, 77); }
// Each sprite family holds a different channel at 200 and varies another by 10 per frame, so one
// pixel tells both the family and the frame that was drawn.
int walk_colour(int i) { return makecol32(200, 10 * i, 0); }
int run_colour(int i) { return makecol32(0, 200, 10 * i); }
int companion_colour(int i) { return makecol32(10 * i, 0, 200); }
const int MARKER_COLOUR = makecol32(250, 250, 0);

// A solid sprite with its top-left pixel in the mask colour.
BITMAP* fixture_sprite(int width, int height, int colour)
{
    BITMAP* sprite = make_filled_bitmap(width, height, colour);
    // The corner tells masked drawing from a plain copy: masked, it shows what lies behind the
    // sprite.
    putpixel(sprite, 0, 0, MASK);
    return sprite;
}

// Draws into an off-screen back buffer with pictures whose pixels can be computed. A test sets up
// race_state, calls draw_race and then compares back_buffer with the colour formulas above, never
// with a stored image.
class RaceDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Must come first: Allegro has to be running before any bitmap is created.
        start_headless_allegro();
        back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
        // Wider than the view, to leave columns to scroll into. The largest scroll tested is 465,
        // which leaves 560 - 465 = 95 columns to its right.
        background_image = create_bitmap(560, BUFFER_HEIGHT);
        for (int y = 0; y < BUFFER_HEIGHT; y++)
            for (int x = 0; x < 560; x++)
                putpixel(background_image, x, y, background_colour(x, y));
        for (int i = 0; i < 10; i++)
            walk_frames[i] = fixture_sprite(7, 10, walk_colour(i));
        for (int i = 0; i < 9; i++)
            run_frames[i] = fixture_sprite(7, 10, run_colour(i));
        for (int i = 0; i < 6; i++)
            companion_frames[i] = fixture_sprite(5, 6, companion_colour(i));
        finish_marker = fixture_sprite(4, 8, MARKER_COLOUR);
    }

    void SetUp() override
    {
        // Cleared by hand ahead of enter_race, so the race starts from the same values whichever
        // test ran before.
        race_state.last_whole_distance = 0;
        race_state.step_divider = 0;
        enter_race(race_state);
        // Almost black, yet equal to no colour a test expects, so a pixel that draw_race leaves
        // untouched counts as wrong even where black is wanted.
        clear_to_color(back_buffer, makecol(1, 1, 1));
    }

    // Counts pixels that differ from the background scrolled by `scroll`, outside the given boxes.
    static int background_mismatches(int scroll, const std::vector<std::vector<int>>& skip_boxes)
    {
        int mismatches = 0;
        for (int y = 0; y < BUFFER_HEIGHT; y++)
            for (int x = 0; x < BUFFER_WIDTH; x++) {
                bool skipped = false;
                // A box is {x, y, width, height}; its right and bottom edges are exclusive, so
                // {10, 35, 7, 10} covers columns 10 to 16 and rows 35 to 44.
                for (const auto& box : skip_boxes)
                    skipped = skipped || (x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3]);
                if (!skipped && getpixel(back_buffer, x, y) != background_colour(x + scroll, y))
                    mismatches++;
            }
        return mismatches;
    }

    // Checks a fixture sprite of `colour` drawn at (x, y): solid, with its masked corner
    // showing what lies behind it (`behind`, the background scrolled by `scroll`, or black).
    static void expect_sprite(int x, int y, int width, int height, int colour, int scroll, bool black_behind = false)
    {
        for (int sy = 0; sy < height; sy++)
            for (int sx = 0; sx < width; sx++) {
                const int px = x + sx, py = y + sy;
                // Parts of the sprite beyond the buffer are passed over, so a clipped sprite is
                // judged by what remains visible: at x -6 with width 7 only its last column, at
                // buffer column 0, is compared.
                if (px < 0 || px >= BUFFER_WIDTH || py < 0 || py >= BUFFER_HEIGHT)
                    continue;
                const int behind = black_behind ? makecol(0, 0, 0) : background_colour(px + scroll, py);
                const int want = (sx == 0 && sy == 0) ? behind : colour;
                // A fatal assertion leaves only this helper, at the first wrong pixel; the calling
                // test carries on.
                ASSERT_EQ(getpixel(back_buffer, px, py), want) << "at " << px << "," << py;
            }
    }

    // Checks that the 8-pixel band at (x, y) shows `text` grey on black.
    static void expect_text(const std::string& text, int x, int y)
    {
        BITMAP* expected = create_bitmap(8 * int(text.size()), 8);
        // The expected picture comes from the same Allegro font, so the glyph shapes need not be
        // spelled out here. The black background is painted too, which makes the gaps between
        // strokes part of the comparison.
        textout_ex(expected, font, text.c_str(), 0, 0, makecol(100, 100, 100), makecol(0, 0, 0));
        int mismatches = 0, grey = 0;
        for (int ty = 0; ty < expected->h; ty++)
            for (int tx = 0; tx < expected->w; tx++) {
                const int want = getpixel(expected, tx, ty);
                grey += want == makecol(100, 100, 100);
                mismatches += getpixel(back_buffer, x + tx, y + ty) != want;
            }
        destroy_bitmap(expected);
        // Guards the comparison itself: with no grey pixel in the expected picture, a plain black
        // band would pass as text.
        EXPECT_GT(grey, 0);
        EXPECT_EQ(mismatches, 0) << "text '" << text << "' at " << x << "," << y;
    }

    static bool shows_prompt()
    {
        // The area is that of "space", five characters of 8 pixels, at (2, 49). One grey pixel is
        // enough, since the background, with its blue of 77, can never be that grey.
        for (int ty = 0; ty < 8; ty++)
            for (int tx = 0; tx < 40; tx++)
                if (getpixel(back_buffer, 2 + tx, 49 + ty) == makecol(100, 100, 100))
                    return true;
        return false;
    }
};

TEST_F(RaceDrawing, FirstPictureIsNothingButTheBackgroundAtTheStart)
{
    draw_race(race_state);
    // No box is skipped, so a runner, companion, time or prompt anywhere would count as
    // mismatches.
    EXPECT_EQ(background_mismatches(0, {}), 0);
}

TEST_F(RaceDrawing, WalkOnDrawsRunnerThenCompanionOverIt)
{
    // The pairs are x and frame: frame 3 at x 10 must appear in walk_colour(3). The rows, 35 for
    // the runner and 40 for the companion, come from the drawing.
    race_state.runner = {10, 3};
    race_state.companion = {12, 2};
    draw_race(race_state);
    EXPECT_EQ(background_mismatches(0, {{10, 35, 7, 10}, {12, 40, 5, 6}}), 0);
    // The companion covers the runner where they overlap (rows 40 to 44).
    for (int y = 35; y < 45; y++)
        for (int x = 10; x < 17; x++) {
            // The companion's masked corner at (12, 40) is left out, because there the runner
            // behind it must show through.
            const bool companion = x >= 12 && y >= 40 && !(x == 12 && y == 40);
            const int want = companion ? companion_colour(2) : (x == 10 && y == 35) ? background_colour(10, 35) : walk_colour(3);
            ASSERT_EQ(getpixel(back_buffer, x, y), want) << x << "," << y;
        }
    // Column 16 is the last of both sprites (10 + 6 and 12 + 4). Row 45 lies below the runner,
    // whose last row is 44, so the companion stands there on the background.
    for (int y = 40; y < 46; y++)
        EXPECT_EQ(getpixel(back_buffer, 16, y), companion_colour(2)) << "the companion's right column, row " << y;
}

TEST_F(RaceDrawing, CompanionFarLeftIsNotDrawnAndEdgesClip)
{
    struct Case {
        int companion_x;
        int visible_columns;
    };
    // The companion is 5 wide: at x -5 it covers columns -5 to -1 and shows nothing, at -4 its
    // last column reaches column 0 and gives 6 pixels. The buffer is not cleared between cases, so
    // -100 right after -4 also shows that the background is repainted.
    for (const Case& c : std::vector<Case>{{-10, 0}, {-9, 0}, {-5, 0}, {-4, 1}, {-100, 0}}) {
        SCOPED_TRACE("companion x " + std::to_string(c.companion_x));
        race_state.runner = {-6, 1};
        race_state.companion = {c.companion_x, 1};
        draw_race(race_state);
        int companion_pixels = 0;
        for (int y = 40; y < 46; y++)
            for (int x = 0; x < 5; x++)
                companion_pixels += getpixel(back_buffer, x, y) == companion_colour(1);
        EXPECT_EQ(companion_pixels, c.visible_columns * 6);
    }
    race_state.companion = {-100, 0};
    draw_race(race_state);
    expect_sprite(-6, 35, 7, 10, walk_colour(1), 0);
    EXPECT_EQ(getpixel(back_buffer, 0, 36), walk_colour(1)) << "the runner's rightmost column shows at x -6";
}

TEST_F(RaceDrawing, RunningScrollsTheBackgroundAndKeepsTheRunnerAt38)
{
    struct Case {
        float distance;
        int run_frame;
        int frame_hold;
        int shown_frame;
    };
    // The expected frame is run_frame + 1 while frame_hold is above 0, and frame 0 once it is 0 or
    // less. The scroll drops the fraction: 123.9 scrolls by 123 and 464.99 by 464.
    for (const Case& c : std::vector<Case>{{0.5f, 0, 30, 1}, {123.9f, 4, 1, 5}, {300.2f, 7, 0, 0}, {464.99f, 2, -5, 0}}) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        race_state.phase = RacePhase::running;
        race_state.distance = c.distance;
        race_state.run_frame = c.run_frame;
        race_state.frame_hold = c.frame_hold;
        race_state.race_ticks = 15;  // prompt hidden, so only the time covers the background
        draw_race(race_state);
        const int scroll = int(c.distance);
        expect_sprite(38, 35, 7, 10, run_colour(c.shown_frame), scroll);
        // The second box leaves room for ten characters of time text; 15 ticks read "0.25" and
        // fill 32 of its 80 pixels.
        EXPECT_EQ(background_mismatches(scroll, {{38, 35, 7, 10}, {2, 2, 80, 8}}), 0);
    }
}

TEST_F(RaceDrawing, TimeTextUsesTheStreamFormat)
{
    struct Case {
        float race_ticks;
        const char* text;
    };
    // Seconds are ticks / 60 with a stream's default six significant digits and no trailing zeros:
    // 101 / 60 gives 1.68333, 45 / 60 gives 0.75.
    for (const Case& c : std::vector<Case>{{1, "0.0166667"}, {45, "0.75"}, {450, "7.5"}, {101, "1.68333"}, {782, "13.0333"}}) {
        race_state.phase = RacePhase::running;
        race_state.race_ticks = c.race_ticks;
        EXPECT_EQ(race_time_text(c.race_ticks), c.text);
        draw_race(race_state);
        expect_text(c.text, 2, 2);
    }
}

TEST_F(RaceDrawing, PromptBlinksEveryTenRunningTicks)
{
    race_state.phase = RacePhase::running;
    for (int t = 1; t <= 45; t++) {
        race_state.race_ticks = float(t);
        draw_race(race_state);
        // Integer division makes blocks of ten ticks: shown for 1 to 9, hidden for 10 to 19, shown
        // again from 20.
        EXPECT_EQ(shows_prompt(), (t / 10) % 2 == 0) << "race tick " << t;
    }
    // shows_prompt only looks for grey, so the wording is compared once, at a tick in the first
    // visible block.
    race_state.race_ticks = 5;
    draw_race(race_state);
    expect_text("space", 2, 49);
}

TEST_F(RaceDrawing, ResultDisplayPosesMarkerAndBlackout)
{
    struct Case {
        int phase_ticks;
        int runner_frame;
        bool marker;
        bool black;
    };
    // The cases sit on both sides of each change: no marker at tick 40 but one at 41, still there
    // at 179, then replaced by the black screen at 180.
    const std::vector<Case> cases = {
        {0, FINISH_POSE, false, false}, {40, FINISH_POSE, false, false}, {41, FINISH_POSE, true, false},
        {121, SET_POSE, true, false},   {179, SET_POSE, true, false},    {180, SET_POSE, false, true},
        {500, SET_POSE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("result tick " + std::to_string(c.phase_ticks));
        race_state.phase = RacePhase::finished;
        race_state.distance = 465;
        race_state.race_ticks = 101;
        race_state.runner = {38, c.runner_frame};
        race_state.phase_ticks = c.phase_ticks;
        draw_race(race_state);
        // The finish pose is taken from the run frames, the set pose from the walk frames, so the
        // colour also proves which set was used.
        const int runner_colour = c.runner_frame == FINISH_POSE ? run_colour(FINISH_POSE) : walk_colour(SET_POSE);
        expect_sprite(38, 35, 7, 10, runner_colour, 465, c.black);
        expect_text("1.68333", 2, 2);
        if (c.marker)
            expect_sprite(45, 36, 4, 8, MARKER_COLOUR, 465);
        int marker_pixels = 0, other_pixels = 0;
        for (int y = 0; y < BUFFER_HEIGHT; y++)
            for (int x = 0; x < BUFFER_WIDTH; x++) {
                const int p = getpixel(back_buffer, x, y);
                marker_pixels += p == MARKER_COLOUR;
                const bool in_runner = x >= 38 && x < 45 && y >= 35 && y < 45;
                // "1.68333" has 7 characters, 56 pixels from x 2, hence the end at 58.
                const bool in_text = y >= 2 && y < 10 && x >= 2 && x < 58;
                if (c.black && !in_runner && !in_text)
                    other_pixels += p != makecol(0, 0, 0);
            }
        // The marker has 4 x 8 = 32 pixels, less its masked corner. Counting over the whole buffer
        // also catches a marker drawn in the wrong place.
        EXPECT_EQ(marker_pixels, c.marker ? 31 : 0);
        EXPECT_EQ(other_pixels, 0);
    }
    save_for_inspection(back_buffer, "race-result-black");
}

}  // namespace
