// The program's command line: usage and version, printed before anything starts, or a replay to play or record.
#pragma once

#include <string>

enum class CommandLineAction {
    play,          // no argument: start the game, full screen
    play_in_window,  // --window: start the game in a window of its own size
    show_help,     // --help: the usage on standard output, exit 0
    show_version,  // --version: the version line on standard output, exit 0
    refuse,        // anything else: the usage on standard error, exit 2
    play_replay,   // --replay FILE: the game plays the file's keys and checks what it says
    record,        // --record FILE: the game is played and every tick written to the file
};

extern const std::string usage_text;    // what --help prints: how to start the game, its controls, its files, in this system's words
extern const char* const version_text;  // what --version prints: "Tap Sprint " and the project's version

// What the arguments ask for: a single --help, --version or --window, or --replay or --record with the file's
// name (given to file, when asked for), which must not be empty.
CommandLineAction read_command_line(int argc, const char* const* argv, std::string* file = nullptr);
