// The program's few command-line answers: usage and version, printed before anything starts.
#pragma once

#include <string>

enum class CommandLineAction {
    play,          // no argument: start the game, full screen
    play_in_window,  // --window: start the game in a window of its own size
    show_help,     // --help: the usage on standard output, exit 0
    show_version,  // --version: the version line on standard output, exit 0
    refuse,        // anything else: the usage on standard error, exit 2
};

extern const std::string usage_text;    // what --help prints: how to start the game, its controls, its files, in this system's words
extern const char* const version_text;  // what --version prints: "Tap Sprint " and the project's version

// What the arguments ask for; only a single --help, --version or --window is understood.
CommandLineAction read_command_line(int argc, const char* const* argv);
