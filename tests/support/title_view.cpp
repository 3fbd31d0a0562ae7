// What the title screen shows, read from its pixels: which entry the marker stands beside.
#include "title_view.h"

#include "headless.h"
#include "pictures/pictures.h"
#include "screens/screens.h"

int shown_title_selection()
{
    title_screen.draw();
    const int marker = makecol(TITLE_MARKER_COLOUR[0], TITLE_MARKER_COLOUR[1], TITLE_MARKER_COLOUR[2]);
    int shown = -1;
    for (int entry = 0; entry < 2; entry++) {
        // The marker's left column: seven pixels from the entry's top row down.
        bool whole = true;
        for (int y = TITLE_ENTRY_TOP[entry]; y <= TITLE_ENTRY_TOP[entry] + 6; y++)
            whole = whole && getpixel(back_buffer, TITLE_MARKER_X, y) == marker &&
                    getpixel(title_image, TITLE_MARKER_X, y) != marker;
        if (whole)
            shown = shown == -1 ? entry : -2;
    }
    return shown < 0 ? -1 : shown;
}

void select_title_entry(int entry)
{
    TickInput up;
    up.up = true;
    title_screen.tick(TickInput{});  // the latches set by entering are cleared by a tick with every key up
    for (int presses = 0; presses < 2 && shown_title_selection() != entry; presses++) {
        title_screen.tick(up);
        title_screen.tick(TickInput{});
    }
}
