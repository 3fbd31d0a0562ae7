// The title screen: the title picture with its RUN / HELP selection; Space on RUN starts a race.
#include "screens/screens.h"

#include "pictures/pictures.h"

constexpr int ENTRY_COUNT = 2;
constexpr int RUN_ENTRY = 0;
constexpr int HELP_LINE_COUNT = 3;
constexpr int HELP_LINE_SPACING = 8;

static const char* const help_lines[HELP_LINE_COUNT] = {"TAP SPACE", " TO RUN!", "ESC QUITS"};

// The title's state; every value is the one enter leaves. The latches start set, so that keys still
// held from the screen before do nothing until they have been released.
struct TitleState {
    int menu_selection = RUN_ENTRY;  // 0 RUN, 1 HELP
    bool up_latch = true;            // Up was down at the previous tick, or the title was just entered
    bool down_latch = true;          // the same for Down
    bool space_latch = true;         // Space has not yet been seen released since the title was entered
    bool done = false;               // the title screen has ended
};

static TitleState title;

static void title_enter()
{
    title = TitleState{};
}

static bool title_is_finished()
{
    return quit_requested || title.done;
}

// A fresh press of a menu key toggles the selection; a held key waits for its release.
static void read_menu_key(bool down, bool& latch)
{
    if (!down) {
        latch = false;
    } else if (!latch) {
        title.menu_selection = (title.menu_selection + 1) % ENTRY_COUNT;
        latch = true;
    }
}

static void title_tick(const TickInput& input)
{
    read_menu_key(input.up, title.up_latch);
    read_menu_key(input.down, title.down_latch);
    if (!input.space)
        title.space_latch = false;
    else if (!title.space_latch && title.menu_selection == RUN_ENTRY)
        title.done = true;
}

// A small right-pointing arrow beside the selected entry.
static void draw_marker(int top)
{
    const int colour = makecol(TITLE_MARKER_COLOUR[0], TITLE_MARKER_COLOUR[1], TITLE_MARKER_COLOUR[2]);
    const int shadow = makecol(90, 40, 0);
    for (int column = 0; column < 4; column++) {
        vline(back_buffer, TITLE_MARKER_X + column + 1, top + column + 1, top + 7 - column, shadow);
        vline(back_buffer, TITLE_MARKER_X + column, top + column, top + 6 - column, colour);
    }
}

// How to play, in three lines over the lower part of the picture.
static void draw_help_panel()
{
    rectfill(back_buffer, 0, TITLE_HELP_PANEL_TOP, BUFFER_WIDTH - 1, BUFFER_HEIGHT - 1, makecol(16, 24, 64));
    hline(back_buffer, 0, TITLE_HELP_PANEL_TOP, BUFFER_WIDTH - 1, makecol(255, 220, 40));
    for (int line = 0; line < HELP_LINE_COUNT; line++)
        textout_ex(back_buffer, font, help_lines[line], 4, TITLE_HELP_PANEL_TOP + 1 + line * HELP_LINE_SPACING,
                   makecol(255, 255, 255), -1);
}

static void title_draw()
{
    blit(title_image, back_buffer, 0, 0, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT);
    draw_marker(TITLE_ENTRY_TOP[title.menu_selection]);
    if (title.menu_selection != RUN_ENTRY)
        draw_help_panel();
}

const Screen title_screen = {title_enter, title_is_finished, title_tick, title_draw};
