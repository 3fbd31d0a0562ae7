// Start-up, the picture catalogue, the tick timer and the frame loop that runs one screen.
#include "core/game.h"

#include "core/bmp_check.h"
#include "platform/platform.h"
#include "music/music.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

BITMAP* back_buffer = nullptr;
BITMAP* intro_image = nullptr;
BITMAP* title_image = nullptr;
BITMAP* background_image = nullptr;
BITMAP* walk_frames[10] = {};
BITMAP* run_frames[9] = {};
BITMAP* companion_frames[6] = {};
BITMAP* finish_marker = nullptr;

std::atomic<int> pending_ticks{0};
bool quit_requested = false;

const PictureFile intro_picture_file = {"bmp/intro.bmp", BUFFER_WIDTH, BUFFER_HEIGHT};
const PictureFile title_picture_file = {"bmp/title.bmp", BUFFER_WIDTH, BUFFER_HEIGHT};
const PictureFile background_picture_file = {"bmp/background.bmp", 545, BUFFER_HEIGHT};
const PictureFile sprite_sheet_file = {"bmp/spritesheet.bmp", 70, 34};

// One family of equal frames laid out in a row of the sprite sheet.
struct SpriteFamily {
    BITMAP** frames;
    int count;
    int top;
    int width;
    int height;
};

static const SpriteFamily sprite_families[] = {
    {walk_frames, 10, 0, 7, 10},
    {run_frames, 9, 10, 7, 10},
    {companion_frames, 6, 20, 5, 6},
    {&finish_marker, 1, 26, 4, 8},
};

// How desktops name the game's window; the class is the desktop entry's StartupWMClass.
static const char* const WINDOW_TITLE = "Tap Sprint";
static const char* const WINDOW_INSTANCE = "tapsprint";
static const char* const WINDOW_CLASS = "TapSprint";

static bool allegro_started = false;
static bool display_set = false;

// Set from Allegro's window thread when the close button of a windowed display is pressed.
static std::atomic<bool> close_button_pressed{false};

static void close_button_handler()
{
    close_button_pressed = true;
}

void fail_start_up(const std::string& message)
{
    if (display_set)
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    std::fprintf(stderr, "tapsprint: %s\n", message.c_str());
    if (allegro_started)
        allegro_message("Tap Sprint cannot start.\n\n%s\n", message.c_str());
    std::exit(1);
}

void tick_handler()
{
    pending_ticks++;
}

// A picture file already read and checked, handed to Allegro's BMP reader as a PACKFILE.
struct PictureBytes {
    const std::vector<unsigned char>* bytes;
    std::size_t at;
};

static int bytes_close(void*) { return 0; }

static int bytes_getc(void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    return in.at < in.bytes->size() ? (*in.bytes)[in.at++] : EOF;
}

static int bytes_ungetc(int c, void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    if (in.at == 0)
        return EOF;
    in.at--;
    return c;
}

static long bytes_read(void* p, long n, void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    const std::size_t count = std::min(std::size_t(std::max(n, 0L)), in.bytes->size() - in.at);
    std::memcpy(p, in.bytes->data() + in.at, count);
    in.at += count;
    return long(count);
}

static int bytes_putc(int, void*) { return EOF; }
static long bytes_write(const void*, long, void*) { return 0; }

static int bytes_seek(void* userdata, int offset)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    if (offset < 0 || std::size_t(offset) > in.bytes->size() - in.at)
        return -1;
    in.at += std::size_t(offset);
    return 0;
}

static int bytes_eof(void* userdata)
{
    PictureBytes& in = *static_cast<PictureBytes*>(userdata);
    return in.at >= in.bytes->size();
}

static int bytes_error(void*) { return 0; }

static const PACKFILE_VTABLE picture_bytes_vtable = {bytes_close, bytes_getc,  bytes_ungetc, bytes_read, bytes_putc,
                                                     bytes_write, bytes_seek, bytes_eof,    bytes_error};

BITMAP* load_picture(const PictureFile& file)
{
    std::vector<unsigned char> bytes;
    const std::string problem = read_bmp_file(file.path, file.min_width, file.min_height, bytes);
    if (!problem.empty())
        fail_start_up(std::string("The picture ") + file.path + " " + problem + ".");
    // Loaded from the very bytes that were checked: the file is not opened a second time.
    PictureBytes in = {&bytes, 0};
    PACKFILE* packfile = pack_fopen_vtable(&picture_bytes_vtable, &in);
    BITMAP* picture = packfile ? load_bmp_pf(packfile, nullptr) : nullptr;
    if (packfile)
        pack_fclose(packfile);
    if (!picture)
        fail_start_up(std::string("The picture ") + file.path + " could not be read; " + BMP_SAVE_ADVICE + ".");
    return picture;
}

static BITMAP* make_bitmap(int width, int height)
{
    BITMAP* bitmap = create_bitmap(width, height);
    if (!bitmap)
        fail_start_up("Out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture.");
    return bitmap;
}

void cut_sprites(BITMAP* sheet)
{
    for (const SpriteFamily& family : sprite_families) {
        for (int i = 0; i < family.count; i++) {
            family.frames[i] = make_bitmap(family.width, family.height);
            blit(sheet, family.frames[i], family.width * i, family.top, 0, 0, family.width, family.height);
        }
    }
}

// The display: full screen if the system allows it, otherwise a window whose
// close button acts like Esc.
static void set_display()
{
    if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, DISPLAY_WIDTH, DISPLAY_HEIGHT, 0, 0) == 0) {
        display_set = true;
        return;
    }
    const std::string fullscreen_error = allegro_error;
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, DISPLAY_WIDTH, DISPLAY_HEIGHT, 0, 0) == 0) {
        display_set = true;
        set_close_button_callback(close_button_handler);
        return;
    }
    fail_start_up("Cannot set a 640x480 display at 32-bit colour, neither full screen (" + fullscreen_error +
                  ") nor in a window (" + std::string(allegro_error) + ").");
}

void init_game()
{
    enter_data_folder();
    if (init_allegro_with_window_name(WINDOW_TITLE, WINDOW_INSTANCE, WINDOW_CLASS) != 0) {
        const std::string reason = allegro_error[0] ? std::string(" (") + allegro_error + ")" : "";
        fail_start_up("Cannot start the game's graphics system" + reason +
                      ". Tap Sprint needs a graphical desktop: an X display named by DISPLAY.");
    }
    allegro_started = true;
    install_signal_handlers();
    init_sound_and_music();
    set_color_depth(32);
    if (install_keyboard() != 0)
        fail_start_up("Cannot use the keyboard.");
    install_mouse();
    if (install_timer() != 0 || install_int_ex(tick_handler, BPS_TO_TIMER(TICKS_PER_SECOND)) != 0)
        fail_start_up("Cannot start the timer.");
    set_display();
    back_buffer = make_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
    load_pictures();
}

void load_pictures()
{
    intro_image = load_picture(intro_picture_file);
    title_image = load_picture(title_picture_file);
    background_image = load_picture(background_picture_file);
    BITMAP* sheet = load_picture(sprite_sheet_file);
    cut_sprites(sheet);
    destroy_bitmap(sheet);
}

// After a long pause (a suspended machine, Ctrl+Z) only the last MAX_BACKLOG_TICKS are
// worked off, so the player sees what happens next instead of its result. The excess is
// taken off atomically, so a tick the timer adds meanwhile is not lost.
static void cut_backlog()
{
    const int backlog = pending_ticks;
    if (backlog > MAX_BACKLOG_TICKS)
        pending_ticks -= backlog - MAX_BACKLOG_TICKS;
}

void run_screen(const Screen& current)
{
    current.enter();
    while (!current.is_finished()) {
        poll_music();
        while (pending_ticks > 0) {
            cut_backlog();
            poll_mouse();
            if (key[KEY_ESC] || close_button_pressed || termination_requested())
                quit_requested = true;
            current.tick();
            pending_ticks--;
        }
        current.draw();
        stretch_blit(back_buffer, screen, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT, 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT);
    }
}
