// What the game needs of the operating system beside Allegro, behind one interface per platform.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Why a data file could not be read; callers decide on this, never on the wording.
enum class FileError {
    none,               // read whole
    missing,            // "is missing"
    permission_denied,  // "cannot be opened: permission denied"
    cannot_open,        // "cannot be opened: " and the system's reason
    not_regular,        // "is not a regular file"
    too_large,          // "is larger than N MB"
    cannot_read,        // "cannot be read"
};

// What went wrong reading a data file, as a kind and in words.
struct FileProblem {
    FileError kind;      // none when the file was read
    std::string phrase;  // to follow the file's name, as quoted beside each kind; "" for none
};

// Reads a whole data file into bytes. The file is opened only if it is a regular file (checked
// on the open file, so nothing can be swapped in between) and at most limit bytes are read.
// On any problem bytes is left empty.
FileProblem read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes);

// Starts Allegro (allegro_init) with the game's window named for the desktop: its title, and a
// window class of its own (instance and class name), so that docks and taskbars match the window
// to the game's menu entry. Where the window system reads the class only when the window is
// created, it is given before allegro_init creates it. Returns allegro_init's result.
int init_allegro_with_window_name(const char* title, const char* instance_name, const char* class_name);

// True when no other copy of the game holds this display (X11: the desktop it shows on); the claim
// lasts as long as the process, however it ends. Always true where copies cannot meet.
bool claim_single_copy();

// Sets Allegro's display of width x height pixels at the colour depth set, as this system shows a
// game: full_screen asks for the whole screen, otherwise a window. Returns set_gfx_mode's result.
// On X11 no video mode is ever switched: the game keeps a managed window of Allegro's, which the
// window manager is asked to show full screen at the desktop's own resolution and which takes the
// keyboard focus; the picture is enlarged there by the largest whole factor that fits, in black
// bars, by the X server. Where the server cannot scale, the picture is a plain window of its size.
int set_game_gfx_mode(bool full_screen, int width, int height);

// The bitmap each frame's enlarged picture is drawn into (width x height of set_game_gfx_mode):
// Allegro's screen, or a memory bitmap that after_frame_shown hands to the display.
struct BITMAP* display_bitmap();

// Takes over the signals a desktop sends: Ctrl+C, kill and logout (SIGINT, SIGTERM, SIGHUP) only
// ask the game to end, as Esc does; a crash (SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGQUIT)
// ends the process at once with the signal's usual status; a closed output (SIGPIPE) is
// harmless; a lost display connection ends the game at once with status 1 and one line on
// standard error. Called once, right after Allegro is up, so that Allegro's own handlers
// (which shut the library down inside the signal) never run.
void install_signal_handlers();

// True once a termination signal has arrived; the frame loop treats it like Esc.
bool termination_requested();

// Writes text and a newline to standard output if that can be done without waiting;
// when the output is closed, full or stalled, the line is lost instead.
void write_output_line(const std::string& text);

// Makes the folder that holds the game's data the current directory, so that bmp/ and xm/ are
// found whatever folder the game was started from. On Windows that is the folder of the .exe;
// elsewhere the launcher has already chosen it, and nothing changes.
void enter_data_folder();

// Called once after each frame is drawn into display_bitmap(). In a web page it hands the frame to
// the page and waits for the browser's next frame, while the timer's ticks and the key events come
// in; on X11 it sends a changed picture (or one the window lost) to the X server to be scaled; on
// Windows the display shows the frame by itself and nothing happens.
void after_frame_shown();

// Called as each screen starts, with its name ("intro", "title" or "race"). A web page shows the
// title's touch arrows only while the title runs; on a desktop the intro and the title look for pads.
void screen_started(const char* name);

// The buttons of a pad that the game tells apart, each a bit of PadReading::buttons, named by where
// they sit on a pad of the common layout (the bottom face button is the one a player mashes).
enum PadButton : unsigned {
    pad_face_bottom = 1u << 0,
    pad_face_right = 1u << 1,
    pad_face_left = 1u << 2,
    pad_face_top = 1u << 3,
    pad_shoulder_left = 1u << 4,
    pad_shoulder_right = 1u << 5,
    pad_back = 1u << 6,   // Back or Select
    pad_start = 1u << 7,
};

constexpr int PAD_AXIS_FULL = 128;  // a pad axis pushed all the way: -PAD_AXIS_FULL up, +PAD_AXIS_FULL down

// One pad as it is at a tick, before any rule of the game is applied.
struct PadReading {
    bool connected = false;  // a pad is plugged in and read; false leaves everything below at rest
    unsigned buttons = 0;    // PadButton bits of the buttons held down
    int stick_y = 0;         // the left stick's vertical position, -PAD_AXIS_FULL to PAD_AXIS_FULL
    int dpad_y = 0;          // the d-pad's vertical, on the same scale (a d-pad is all or nothing)
};

// Reads the first pad once, for one tick. No pad, or a pad driver that fails, reads as not
// connected, without a word. While the intro or the title runs (see screen_started) the game looks
// for a newly plugged pad now and then; a pad pulled out reads as not connected from then on. In a
// web page the page reads the browser's pads itself, and this reads nothing.
PadReading read_pad();

// What a player should do when a data file is missing from the folder the game looked in.
extern const char* const DATA_FOLDER_ADVICE;

// What the game needs of this system to start its graphics, a sentence to follow the failure's.
extern const char* const GRAPHICS_NEEDED;

// The end of the usage's sentence on the files the game reads: where it finds them, and what else
// of this system it reads (the display, Allegro's configuration file). Its first line follows
// the music's path (MUSIC_PATH) on the usage's line; no line of the usage is longer than 90 characters, and it
// ends with a line break.
extern const char* const USAGE_SURROUNDINGS;
