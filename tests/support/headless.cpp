// Helpers shared by the unit tests: a headless Allegro and small bitmap utilities.
#include "headless.h"

#include "core/game.h"
#include "formats/layout.h"
#include "pictures/pictures.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

void start_headless_allegro()
{
    static bool started = false;
    // The static flag keeps install_allegro to one call a process. Later calls return before the
    // colour depth is set, so a test that changes the depth has to put it back itself.
    if (started)
        return;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        std::abort();
    set_color_depth(32);
    started = true;
}

BITMAP* make_filled_bitmap(int width, int height, int colour)
{
    BITMAP* bitmap = create_bitmap(width, height);
    clear_to_color(bitmap, colour);
    return bitmap;
}

void release_all_keys()
{
    // Allegro declares key[] volatile, which memset does not accept, hence the cast.
    std::memset(const_cast<char*>(key), 0, KEY_MAX);
}

std::string save_for_inspection(BITMAP* bitmap, const std::string& name)
{
    mkdir("test-output", 0755);
    std::string path = "test-output/" + name + ".bmp";
    save_bmp(path.c_str(), bitmap, nullptr);
    return path;
}

int setting_from_environment(const char* name, int fallback)
{
    // A variable that is set but holds no number gives 0, not fallback, because atoi returns 0 for
    // it.
    if (const char* text = std::getenv(name))
        return std::atoi(text);
    return fallback;
}

std::string start_headless_game()
{
    static BITMAP* display = nullptr;
    start_headless_allegro();
    if (!back_buffer)
        back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
    if (!display)
        display = create_bitmap(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    // Set on every call, so a test that pointed screen elsewhere gets the same display bitmap
    // back.
    screen = display;
    // The generated pictures in the build folder, as the game loads them.
    return load_pictures();
}

void HeadlessTest::SetUp()
{
    start_headless_allegro();
    release_all_keys();
    quit_requested = false;
    pending_ticks = 0;
}

void HeadlessTest::TearDown()
{
    release_all_keys();
    quit_requested = false;
    pending_ticks = 0;
}
