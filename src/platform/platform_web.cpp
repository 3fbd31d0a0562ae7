// The operating system beside Allegro in a web page: no signals, the trace on the console, a frame handed to the page.
// Data files, which the page puts in memory before the game starts, are read in files_posix.cpp.
#include "platform/platform.h"

#include <allegro.h>

#include "platform/web/allegro/web_port.h"
#include "platform/web/page_contract.h"

#include <cstdio>

int init_allegro_with_window_name(const char* title, const char*, const char*)
{
    const int result = allegro_init();
    if (result == 0)
        set_window_title(title);
    return result;
}

// A page gets no signals: closing the tab ends everything at once.
void install_signal_handlers()
{
}

bool termination_requested()
{
    return false;
}

// Standard output is the browser's console, one line per call.
void write_output_line(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

const char* const DATA_FOLDER_ADVICE = "the page loads its data files from the bmp/ and xm/ folders beside it";

const char* const GRAPHICS_NEEDED = "Tap Sprint needs a browser that runs WebAssembly: reload the page or try another.";

const char* const USAGE_SURROUNDINGS =
    "from the page's folder, which the page loads before the game starts;\n"
    "muting the browser's tab turns the sound off.\n";

// The page has put the data files at the root of the memory file system, the current folder.
void enter_data_folder()
{
}

void after_frame_shown()
{
    web_port_yield();
}

void screen_started(const char* name)
{
    web_page_screen(name);
}

// The page reads the browser's pads itself and hands them to the game as keys.
PadReading read_pad()
{
    return PadReading{};
}

bool claim_single_copy()
{
    return true;
}

int set_game_gfx_mode(bool full_screen, int width, int height)
{
    return set_gfx_mode(full_screen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED, width, height, 0, 0);
}

BITMAP* display_bitmap()
{
    return screen;
}
