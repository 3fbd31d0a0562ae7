// The program's few command-line answers: usage and version, printed before anything starts.
#include "core/command_line.h"

#include "formats/data_files.h"
#include "platform/platform.h"

#include <cstring>

// Turns the argument list into one CommandLineAction and holds the two texts that answer --help
// and --version. The parser prints and opens nothing: it returns the choice and, for a replay or a
// recording, hands the file name back through a pointer.
const char* const version_text = "Tap Sprint " TAPSPRINT_VERSION "\n";

// The std::string around the first literals makes each + that follows append to a string, so the
// paths shown are the constants themselves. An option added to read_command_line needs its line
// here too.
const std::string usage_text =
    std::string("Usage: tapsprint [--window | --help | --version | --replay FILE | --record FILE]\n"
    "Tap Sprint: a sprint race won by tapping the Space bar as fast as you can.\n"
    "\n"
    "Controls:\n"
    "  Space      skip the intro, start a race from RUN, tap fast to run, leave the result\n"
    "  Up, Down   choose RUN or HELP on the title screen\n"
    "  Esc        quit\n"
    "  A pad: its face and shoulder buttons and Start are Space, the d-pad and the left stick\n"
    "  Up and Down, Back (Select) is Esc.\n"
    "\n"
    "The game reads ") + INTRO_PICTURE_PATH + ", " + TITLE_PICTURE_PATH + ", " + BACKGROUND_PICTURE_PATH + ", " +
    SPRITE_SHEET_PATH + " and\n" + MUSIC_PATH + " " + USAGE_SURROUNDINGS +
    "\n"
    "  --window         play in a 640x480 window instead of full screen\n"
    "  --help           print this text\n"
    "  --version        print the version\n"
    "  --replay FILE    play a replay file (one --record wrote) again, checking what it says\n"
    "  --record FILE    write every tick of the game played into FILE, to be replayed\n";

// Each form is matched with its exact argument count, so options cannot be combined: "--window
// --record f" has argc 4 and is refused.
CommandLineAction read_command_line(int argc, const char* const* argv, std::string* file)
{
    // Covers an argc of 0 as well, before argv[1] is touched.
    if (argc <= 1)
        return CommandLineAction::play;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return CommandLineAction::show_help;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return CommandLineAction::show_version;
    if (argc == 2 && std::strcmp(argv[1], "--window") == 0)
        return CommandLineAction::play_in_window;
    // The count is tested first, so argv[2] exists when its first character is read. An empty file
    // name falls through to refuse.
    if (argc == 3 && argv[2][0] != '\0' &&
        (std::strcmp(argv[1], "--replay") == 0 || std::strcmp(argv[1], "--record") == 0)) {
        // file may be null; it is left untouched for every other outcome.
        if (file)
            *file = argv[2];
        return std::strcmp(argv[1], "--replay") == 0 ? CommandLineAction::play_replay : CommandLineAction::record;
    }
    return CommandLineAction::refuse;
}
