// The program's few command-line answers: usage and version, printed before anything starts.
#include "core/command_line.h"

#include "platform/platform.h"

#include <cstring>

const char* const version_text = "Tap Sprint " TAPSPRINT_VERSION "\n";

const std::string usage_text =
    std::string("Usage: tapsprint [--window | --help | --version]\n"
    "Tap Sprint: a sprint race won by tapping the Space bar as fast as you can.\n"
    "\n"
    "Controls:\n"
    "  Space      skip the intro, start a race from RUN, tap fast to run, leave the result\n"
    "  Up, Down   choose RUN or HELP on the title screen\n"
    "  Esc        quit\n"
    "\n"
    "The game reads bmp/intro.bmp, bmp/title.bmp, bmp/background.bmp, bmp/spritesheet.bmp and\n"
    "xm/bgmusic.xm ") +
    USAGE_SURROUNDINGS +
    "\n"
    "  --window   play in a 640x480 window instead of full screen\n"
    "  --help     print this text\n"
    "  --version  print the version\n";

CommandLineAction read_command_line(int argc, const char* const* argv)
{
    if (argc <= 1)
        return CommandLineAction::play;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return CommandLineAction::show_help;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return CommandLineAction::show_version;
    if (argc == 2 && std::strcmp(argv[1], "--window") == 0)
        return CommandLineAction::play_in_window;
    return CommandLineAction::refuse;
}
