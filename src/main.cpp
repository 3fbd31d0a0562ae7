// Tap Sprint's entry point: the command line, start-up, then the game's flow, played, replayed or recorded.
#include "core/command_line.h"
#include "core/flow.h"
#include "core/game.h"
#include "platform/platform.h"
#include "screens/replay.h"
#include "screens/screens.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const GameScreens game_screens = {&intro_screen, &title_screen, &race_screen};

// Reads and checks a replay file before anything starts; "" and the replay, or the sentence saying
// what is wrong with the file.
static std::string read_replay_file(const std::string& path, Replay& replay)
{
    std::vector<unsigned char> bytes;
    const FileProblem problem = read_data_file(path.c_str(), MAX_REPLAY_FILE_BYTES, bytes);
    if (problem.kind != FileError::none)
        return "Cannot play the replay " + path + ": the file " + problem.phrase + ".";
    replay = read_replay(std::string(bytes.begin(), bytes.end()));
    if (!replay.error.empty())
        return "Cannot play the replay " + path + ", " + replay.error + ".";
    if (replay.ticks.empty())
        return "Cannot play the replay " + path + ": the file holds no tick.";
    return "";
}

int main(int argc, char** argv)
{
    std::string file;
    const CommandLineAction action = read_command_line(argc, argv, &file);
    switch (action) {
    case CommandLineAction::show_help:
        std::fputs(usage_text.c_str(), stdout);
        return 0;
    case CommandLineAction::show_version:
        std::fputs(version_text, stdout);
        return 0;
    case CommandLineAction::refuse:
        std::fputs(usage_text.c_str(), stderr);
        return 2;
    case CommandLineAction::play_in_window:
        display_in_window = true;
        break;
    case CommandLineAction::play:
    case CommandLineAction::play_replay:
    case CommandLineAction::record:
        break;
    }
    // A replay is read, and a record file made, before the game starts, so that a bad one is said at once.
    Replay replay;
    std::FILE* record = nullptr;
    if (action == CommandLineAction::play_replay) {
        const std::string problem = read_replay_file(file, replay);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
    } else if (action == CommandLineAction::record) {
        record = std::fopen(file.c_str(), "w");
        if (!record) {
            std::fprintf(stderr, "Cannot record the game into %s: %s.\n", file.c_str(), std::strerror(errno));
            return 1;
        }
    }
    init_game();
    if (action == CommandLineAction::play_replay) {
        const std::string parted = play_replay(replay, ReplayPace::timer);
        if (!parted.empty()) {
            std::fprintf(stderr, "The replay %s parts from the game: %s.\n", file.c_str(), parted.c_str());
            return 1;
        }
    } else if (record) {
        play_and_record(record);
        if (std::fclose(record) != 0) {
            std::fprintf(stderr, "Cannot finish the record %s: %s.\n", file.c_str(), std::strerror(errno));
            return 1;
        }
    } else {
        run_game(game_screens);
    }
    return 0;
}
END_OF_MAIN()
