// The title's drawing: the title picture, the selection marker and the help panel.
#include "screens/draw.h"

#include "pictures/pictures.h"
#include "screens/screens.h"

constexpr int HELP_LINE_COUNT = 3;
constexpr int HELP_LINE_SPACING = 8;

static const char* const help_lines[HELP_LINE_COUNT] = {"TAP SPACE", " TO RUN!", "ESC QUITS"};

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

void draw_title(const TitleState& title)
{
    blit(title_image, back_buffer, 0, 0, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT);
    draw_marker(TITLE_ENTRY_TOP[title.menu_selection]);
    if (title.menu_selection != TITLE_RUN_ENTRY)
        draw_help_panel();
}
