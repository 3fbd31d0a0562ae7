// The title's rules: a fresh Up or Down moves the selection; Space, once released, starts a race from RUN.
#include "rules/title_rules.h"

void enter_title(TitleState& title)
{
    title = TitleState{};
}

// A fresh press of a menu key toggles the selection; a held key waits for its release.
static void read_menu_key(TitleState& title, bool down, bool& latch)
{
    if (!down) {
        latch = false;
    } else if (!latch) {
        title.menu_selection = (title.menu_selection + 1) % TITLE_ENTRY_COUNT;
        latch = true;
    }
}

void tick_title(TitleState& title, const TickInput& input)
{
    read_menu_key(title, input.up, title.up_latch);
    read_menu_key(title, input.down, title.down_latch);
    if (!input.space)
        title.space_latch = false;
    else if (!title.space_latch && title.menu_selection == TITLE_RUN_ENTRY)
        title.done = true;
}
