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

// Called once after each frame is on the display. In a web page it hands the frame to the page
// and waits for the browser's next frame, while the timer's ticks and the key events come in;
// on a desktop the display shows the frame by itself and nothing happens.
void after_frame_shown();

// Called just before each tick runs. In a web page the key events the player made up to that
// tick's time are applied to key[] now, so that every tick sees the keys of its own moment however
// few frames the browser gives; on a desktop key[] is already up to date and nothing happens.
void before_tick();

// Called when the sprint starts (the pistol has fired) and when the runner crosses the line, with
// the time as the result display shows it. A web page tells the page that hosts it; on a desktop
// nothing happens.
void race_started();
void race_finished(const std::string& time_text);

// Called as each screen starts, with its name ("intro", "title" or "race"). A web page shows the
// title's touch arrows only while the title runs; on a desktop nothing happens.
void screen_started(const char* name);

// What a player should do when a data file is missing from the folder the game looked in.
extern const char* const DATA_FOLDER_ADVICE;

// What the game needs of this system to start its graphics, a sentence to follow the failure's.
extern const char* const GRAPHICS_NEEDED;

// The end of the usage's sentence on the files the game reads: where it finds them, and what else
// of this system it reads (the display, Allegro's configuration file). Its first line follows
// "xm/bgmusic.xm " on the usage's line; no line of the usage is longer than 90 characters, and it
// ends with a line break.
extern const char* const USAGE_SURROUNDINGS;
