// The intro and title screens: key timings, latches and what the title draws, fed input records.
#include "headless.h"
#include "title_view.h"
#include "pictures/pictures.h"
#include "screens/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hand-made TickInput records are fed straight to the intro and title screens, without the frame
// loop, so that a test knows exactly which tick it is on. Both screens keep their state between
// calls, so each sequence starts with enter(), then alternates tick() with questions about the
// state. The drawing tests go on to draw() and compare back_buffer with title_image pixel by
// pixel, which needs both bitmaps to exist first. The globals pending_ticks and quit_requested are
// set directly.
class Screens : public HeadlessTest {};

// One key timing. Ticks count from 1 after enter(), and Space is down from space_from to space_to,
// both included.
struct IntroCase {
    const char* name;
    int space_from;  // first tick with Space down (0: never)
    int space_to;    // last tick with Space down
    int ends_on;     // tick on which intro_done becomes true
};

TEST_F(Screens, IntroEndsOnItsTickForEachKeyTiming)
{
    // Space counts from tick 31 on, and being down is enough: held from the start it ends the
    // intro on 31, while a tap over ticks 25 to 30 is ignored and the intro runs to its own end on
    // 161.
    const std::vector<IntroCase> cases = {
        {"no key", 0, 0, 161},
        {"Space held from the start", 1, 1000, 31},
        {"Space tapped on ticks 25 to 30", 25, 30, 161},
        {"Space down on tick 30 only", 30, 30, 161},
        {"Space down on tick 31 only", 31, 31, 31},
        {"Space pressed on tick 100", 100, 105, 100},
        {"Space pressed on tick 160", 160, 160, 160},
    };
    for (const IntroCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A count other than 0 is needed here, or the check after enter() would pass even if
        // nothing were discarded.
        pending_ticks = 99;
        intro_screen.enter();
        EXPECT_EQ(pending_ticks, 0) << "entering the intro discards start-up ticks";
        EXPECT_FALSE(intro_screen.is_finished()) << "entering the intro starts it again";
        int ended = 0;
        // The bound of 200 lies past the longest run of 161 ticks. An intro that never ends leaves
        // ended at 0 and fails the comparison instead of looping forever.
        for (int t = 1; t <= 200 && !ended; t++) {
            TickInput input;
            input.space = c.space_from && t >= c.space_from && t <= c.space_to;
            intro_screen.tick(input);
            if (intro_screen.is_finished())
                ended = t;
        }
        EXPECT_EQ(ended, c.ends_on);
    }
}

// Entering the intro counts its ticks from 0 again, whatever the intro before it counted.
TEST_F(Screens, IntroCountsAgainFromItsEntry)
{
    // The three counts leave the intro untouched, part way and already finished before it is
    // entered again.
    for (int before : {0, 40, 161}) {
        SCOPED_TRACE("after " + std::to_string(before) + " ticks");
        intro_screen.enter();
        for (int t = 0; t < before; t++)
            intro_screen.tick(TickInput{});
        intro_screen.enter();
        int ended = 0;
        for (int t = 1; t <= 200 && !ended; t++) {
            intro_screen.tick(TickInput{});
            if (intro_screen.is_finished())
                ended = t;
        }
        // A count carried over would show here: after 40 earlier ticks the intro would end on tick
        // 121 instead of 161.
        EXPECT_EQ(ended, 161);
    }
}

TEST_F(Screens, IntroFinishesOnQuit)
{
    intro_screen.enter();
    EXPECT_FALSE(intro_screen.is_finished());
    // No tick runs between the two checks, so is_finished() itself has to look at the flag.
    quit_requested = true;
    EXPECT_TRUE(intro_screen.is_finished());
    quit_requested = false;
}

// One title tick: which keys are down, and what follows.
struct TitleStep {
    // The complete set of keys down on this tick; a key not listed is up, and "" is a tick with
    // all three released.
    const char* keys;  // any of 'U', 'D', 'S'
    // The entry selected after the tick: 0 is RUN, 1 is HELP.
    int selection;
    bool done;
};

struct TitleCase {
    const char* name;
    std::vector<TitleStep> steps;
};

TEST_F(Screens, TitleFollowsItsLatchesForEachKeySequence)
{
    // Up and Down toggle once per press, but Space, once seen up since entry, counts for as long
    // as it is down. In the steps "", "D", "S", "SU" the selection goes to 1, Space does nothing
    // there, then Up moves it back to 0 and the held Space starts the game on that same tick. So
    // the selection has to be updated before Space is looked at.
    const std::vector<TitleCase> cases = {
        {"keys held from the previous screen do nothing",
         {{"SUD", 0, false}, {"SUD", 0, false}, {"SD", 0, false}, {"S", 0, false}}},
        {"Space released then pressed starts", {{"S", 0, false}, {"", 0, false}, {"S", 0, true}}},
        {"Up then Space does nothing; Up again then Space starts",
         {{"", 0, false}, {"U", 1, false}, {"", 1, false}, {"S", 1, false}, {"", 1, false},
          {"U", 0, false}, {"", 0, false}, {"S", 0, true}}},
        {"Down toggles like Up", {{"", 0, false}, {"D", 1, false}, {"D", 1, false}, {"", 1, false}, {"D", 0, false}}},
        {"Up and Down on the same tick cancel", {{"", 0, false}, {"UD", 0, false}, {"UD", 0, false}, {"S", 0, true}}},
        {"after a release, Up with Space held starts on that tick",
         {{"", 0, false}, {"D", 1, false}, {"S", 1, false}, {"SU", 0, true}}},
        {"Space held on HELP then a held Space counts once RUN is chosen",
         {{"", 0, false}, {"U", 1, false}, {"US", 1, false}, {"S", 1, false}, {"SD", 0, true}}},
    };
    if (!back_buffer)
        back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
    // This picture belongs to the test and is destroyed at its end, while back_buffer is created
    // only if absent and left for later tests.
    title_image = make_filled_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT, makecol(0, 120, 0));
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        title_screen.enter();
        EXPECT_EQ(shown_title_selection(), 0);
        int tick = 0;
        for (const TitleStep& step : c.steps) {
            const std::string keys = step.keys;
            TickInput input;
            input.up = keys.find('U') != std::string::npos;
            input.down = keys.find('D') != std::string::npos;
            input.space = keys.find('S') != std::string::npos;
            title_screen.tick(input);
            // The trace follows the tick so that it labels the two checks below; the number is
            // raised first, so steps count from 1.
            SCOPED_TRACE("tick " + std::to_string(++tick) + " keys '" + keys + "'");
            EXPECT_EQ(shown_title_selection(), step.selection);
            EXPECT_EQ(title_screen.is_finished(), step.done);
        }
    }
    destroy_bitmap(title_image);
    // title_image is a global, so it must not go on pointing at the destroyed bitmap.
    title_image = nullptr;
}

class TitleDrawing : public Screens {
protected:
    void SetUp() override
    {
        Screens::SetUp();
        if (!back_buffer)
            back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
        // The picture is larger than the back buffer, so drawing it has to cope with a size that
        // does not match.
        title_image = make_filled_bitmap(BUFFER_WIDTH + 20, BUFFER_HEIGHT + 10, makecol(0, 120, 0));
        // One pixel that differs from the flat fill: changed() compares equal coordinates, and a
        // shifted picture would otherwise look the same.
        putpixel(title_image, 79, 59, makecol(1, 2, 3));
        title_screen.enter();
    }
    void TearDown() override
    {
        destroy_bitmap(title_image);
        title_image = nullptr;
        Screens::TearDown();
    }
    // Tells whether any pixel of the rectangle, corners included, differs from the picture at the
    // same place.
    static bool changed(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (getpixel(back_buffer, x, y) != getpixel(title_image, x, y))
                    return true;
        return false;
    }
};

TEST_F(TitleDrawing, MarkerStandsBesideTheSelectedEntryAndHelpShowsOnlyOnHelp)
{
    const int marker_right = TITLE_MARKER_X + 7;
    for (int selection : {0, 1}) {
        SCOPED_TRACE("selection " + std::to_string(selection));
        title_screen.enter();
        select_title_entry(selection);
        ASSERT_EQ(shown_title_selection(), selection);
        // Red differs from the picture's colours, so a spot that draw() leaves unpainted counts as
        // changed.
        clear_to_color(back_buffer, makecol(255, 0, 0));
        title_screen.draw();
        const int top = TITLE_ENTRY_TOP[selection];
        const int other = TITLE_ENTRY_TOP[1 - selection];
        EXPECT_TRUE(changed(TITLE_MARKER_X, top, marker_right, top + 7)) << "marker beside the selected entry";
        EXPECT_FALSE(changed(TITLE_MARKER_X, other, marker_right, other + 7)) << "nothing beside the other";
        EXPECT_FALSE(changed(TITLE_MARKER_X + 9, 0, BUFFER_WIDTH - 1, TITLE_HELP_PANEL_TOP - 1))
            << "the entries and the name are the picture's own";
        // The panel's area must differ from the picture when HELP is selected and match it exactly
        // when RUN is.
        EXPECT_EQ(changed(0, TITLE_HELP_PANEL_TOP, BUFFER_WIDTH - 1, BUFFER_HEIGHT - 1), selection == 1);
        save_for_inspection(back_buffer, "title-selection-" + std::to_string(selection));
    }
}

TEST_F(TitleDrawing, HelpPanelHoldsLegibleText)
{
    select_title_entry(1);
    title_screen.draw();
    // The test picture has no white in it, so the white pixels counted come from what is drawn
    // over it.
    const int white = makecol(255, 255, 255);
    int text_pixels_per_line[3] = {0, 0, 0};
    for (int y = TITLE_HELP_PANEL_TOP + 1; y < BUFFER_HEIGHT; y++)
        for (int x = 0; x < BUFFER_WIDTH; x++)
            if (getpixel(back_buffer, x, y) == white)
                text_pixels_per_line[std::min(2, (y - TITLE_HELP_PANEL_TOP - 1) / 8)]++;
    for (int line = 0; line < 3; line++)
        EXPECT_GT(text_pixels_per_line[line], 20) << "line " << line;
}

}  // namespace
