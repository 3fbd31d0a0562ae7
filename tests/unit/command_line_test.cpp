// The command line: which arguments start the game, print the usage or the version, or are refused; what the texts say.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each table row becomes an argument array with the program's name in front, goes through
// read_command_line, and the returned action is compared with the row's. The other tests cover
// what the action alone does not show: the file name handed back through the third parameter, and
// the wording of usage_text and version_text. The tests share no state, so their order does not
// matter.
struct CommandLineCase {
    std::vector<const char*> arguments;  // after the program's name
    CommandLineAction expected;
};

TEST(CommandLine, EachArgumentListAsksForOneAction)
{
    const std::vector<CommandLineCase> cases = {
        {{}, CommandLineAction::play},
        {{"--help"}, CommandLineAction::show_help},
        {{"--version"}, CommandLineAction::show_version},
        {{"--window"}, CommandLineAction::play_in_window},
        {{"--window", "--window"}, CommandLineAction::refuse},
        {{"--windowed"}, CommandLineAction::refuse},
        {{"--bogus"}, CommandLineAction::refuse},
        {{"-h"}, CommandLineAction::refuse},
        {{"help"}, CommandLineAction::refuse},
        {{""}, CommandLineAction::refuse},
        {{"--help", "--version"}, CommandLineAction::refuse},
        {{"--version", "extra"}, CommandLineAction::refuse},
        {{"--help", "--help"}, CommandLineAction::refuse},
        {{"--help=full"}, CommandLineAction::refuse},
        {{"--HELP"}, CommandLineAction::refuse},
        {{"--versio"}, CommandLineAction::refuse},
        {{"--replay", "race.replay"}, CommandLineAction::play_replay},
        {{"--record", "race.replay"}, CommandLineAction::record},
        {{"--replay"}, CommandLineAction::refuse},
        {{"--record", ""}, CommandLineAction::refuse},
        {{"--replay", "a.replay", "--record", "b.replay"}, CommandLineAction::refuse},
        {{"race.replay", "--replay"}, CommandLineAction::refuse},
        {{"--help", "race.replay"}, CommandLineAction::refuse},
    };
    for (const CommandLineCase& c : cases) {
        // The count passed below includes the program's name, so the row without arguments is read
        // with a count of 1, not 0.
        std::vector<const char*> argv = {"tapsprint"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        // The quotes keep an empty argument visible in a failure message: the row {""} shows as ''
        // while the row without arguments shows nothing.
        for (const char* argument : c.arguments)
            shown += std::string("'") + argument + "' ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(read_command_line(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
}

TEST(CommandLine, AReplayOrRecordNamesItsFile)
{
    for (const char* option : {"--replay", "--record"}) {
        SCOPED_TRACE(option);
        // The space in the name checks that the file is taken whole from one argument. The 3 below
        // counts the program, the option and the file.
        const char* argv[] = {"tapsprint", option, "my game.replay"};
        std::string file;
        read_command_line(3, argv, &file);
        EXPECT_EQ(file, "my game.replay");
    }
}

TEST(CommandLine, UsageNamesTheControlsTheFilesAndTheOptions)
{
    const std::string usage = usage_text;
    // A search with rfind from position 0 can match only at the very start, so 0 means the text
    // begins with these words.
    EXPECT_EQ(usage.rfind("Usage: tapsprint ", 0), 0u);
    for (const char* word : {"Space", "Up", "Down", "Esc", "bmp/intro.bmp", "bmp/title.bmp", "bmp/background.bmp",
                             "bmp/spritesheet.bmp", "xm/bgmusic.xm", "DISPLAY", ".allegrorc", "digi_card",
                             "--help", "--version", "--window", "--replay FILE", "--record FILE"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << "the usage does not mention " << word;
    }
    EXPECT_EQ(usage.back(), '\n');
}

TEST(CommandLine, VersionIsOneLineWithTheProjectsVersion)
{
    // The whole text is compared, so an added line or a missing final newline fails too.
    EXPECT_EQ(std::string(version_text), std::string("Tap Sprint ") + TAPSPRINT_VERSION + "\n");
}

}  // namespace
