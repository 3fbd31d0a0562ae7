// The platform layer: data files read with a kind of error, signal handling and the never-blocking trace output.
#include "core/game.h"
#include "platform/platform.h"
#include "headless.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each way a data file can fail comes with its own kind, which is what callers act on.
TEST(DataFiles, EachProblemHasItsKindAndItsPhrase)
{
    char pattern[] = "/tmp/datafiles.XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/ten.bin", std::ios::binary) << "0123456789";
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::size_t limit;
        FileError kind;
        std::string phrase;
    };
    const Case cases[] = {
        {folder + "/ten.bin", 10, FileError::none, ""},
        {folder + "/nothing.bin", 10, FileError::missing, "is missing"},
        {folder + "/ten.bin/below", 10, FileError::missing, "is missing"},
        {folder, 10, FileError::not_regular, "is not a regular file"},
        {folder + "/fifo", 10, FileError::not_regular, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + ", limit " + std::to_string(c.limit));
        std::vector<unsigned char> bytes = {1, 2, 3};
        const FileProblem problem = read_data_file(c.path.c_str(), c.limit, bytes);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.phrase, c.phrase);
        EXPECT_EQ(bytes.size(), c.kind == FileError::none ? 10u : 0u);
    }
    std::filesystem::remove_all(folder);
}

// A screen that finishes only when quit is requested, so a frame loop it runs ends on a
// termination request or not at all.
void idle_enter() {}
bool idle_is_finished() { return quit_requested; }
void idle_tick(const TickInput&) {}
void idle_draw() {}
const Screen idle_screen = {idle_enter, idle_is_finished, idle_tick, idle_draw};

// Stands in for the handlers Allegro's X driver puts on these signals before the game's own.
void library_handler(int)
{
    _exit(6);
}

// In the child: the signal arrives with the game's handlers in place of the library's; the frame
// loop then runs a few ticks. Exits 0 when the game ended its screen as on Esc, 3 when it did not,
// 6 when the game left the signal to the library.
[[noreturn]] void signal_then_run_frames(int signal_number)
{
    start_headless_allegro();
    back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
    screen = create_bitmap(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    for (int each : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGQUIT})
        signal(each, library_handler);
    install_signal_handlers();
    raise(signal_number);
    if (!termination_requested())
        std::_Exit(3);
    pending_ticks = 3;
    run_screen(idle_screen);
    std::_Exit(quit_requested ? 0 : 4);
}

TEST(SignalHandlingDeathTest, TerminationSignalsOnlyAskTheGameToEnd)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        EXPECT_EXIT(signal_then_run_frames(signal_number), ::testing::ExitedWithCode(0), "");
    }
}

TEST(SignalHandlingDeathTest, CrashSignalsEndTheProcessWithTheirOwnStatus)
{
    for (int signal_number : {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal_number));
        EXPECT_EXIT(signal_then_run_frames(signal_number), ::testing::KilledBySignal(signal_number), "");
    }
}

// In the child: standard output is a pipe whose reader is gone (closed) or that nobody
// reads and is full (full); ten trace lines are written. Exits 0 when the lines were lost
// without the process dying or waiting.
[[noreturn]] void write_lines_to(const std::string& output)
{
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0)
        std::_Exit(5);
    if (output == "closed") {
        close(ends[0]);
    } else {
        const int flags = fcntl(ends[1], F_GETFL);
        fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
        const char block[512] = {};
        while (write(ends[1], block, sizeof block) > 0) {
        }
        fcntl(ends[1], F_SETFL, flags);
    }
    install_signal_handlers();
    alarm(10);  // a blocked write ends the child with SIGALRM instead of hanging the test
    for (int i = 1; i <= 10; i++)
        write_output_line(std::to_string(i));
    std::_Exit(0);
}

TEST(TraceOutputDeathTest, AClosedOrFullOutputLosesTheLinesWithoutEndingOrStalling)
{
    for (const char* output : {"closed", "full"}) {
        SCOPED_TRACE(output);
        EXPECT_EXIT(write_lines_to(output), ::testing::ExitedWithCode(0), "");
    }
}

TEST(TraceOutput, ALineIsWrittenWholeWhenTheOutputTakesIt)
{
    ::testing::internal::CaptureStdout();
    write_output_line("17");
    write_output_line("");
    write_output_line("721");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "17\n\n721\n");
}

struct DataFile {
    const char* name;
    std::string path;
    std::size_t limit;
    bool read;  // false: refused as too large, with nothing kept
};

// The size cap holds for the size the file reports and, where that is 0 as in /proc, while reading.
TEST(DataFiles, AreReadUpToTheirSizeCapAndNoFurther)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("platform_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::size_t size = 2 << 20;
    const std::string two_megabytes = (folder / "data").string();
    std::ofstream(two_megabytes, std::ios::binary) << std::string(size, 'x');
    // Sparse: no disk space taken. Past 4 GB, beyond what a 32-bit file offset holds.
    const std::string five_gigabytes = (folder / "huge").string();
    std::ofstream(five_gigabytes, std::ios::binary) << 'x';
    std::filesystem::resize_file(five_gigabytes, std::uintmax_t(5) << 30);

    const DataFile cases[] = {
        {"under the cap", two_megabytes, size + 1, true},
        {"exactly at the cap", two_megabytes, size, true},
        {"one byte over the cap", two_megabytes, size - 1, false},
        {"a /proc file under the cap", "/proc/self/maps", size, true},
        {"a /proc file over the cap, its size read as 0", "/proc/self/maps", 64, false},
        {"a 5 GB file, its size beyond a 32-bit file offset", five_gigabytes, size, false},
    };
    for (const DataFile& file : cases) {
        SCOPED_TRACE(file.name);
        std::vector<unsigned char> bytes = {1};
        const FileProblem problem = read_data_file(file.path.c_str(), file.limit, bytes);
        if (file.read) {
            EXPECT_EQ(problem.kind, FileError::none);
            EXPECT_EQ(problem.phrase, "");
            EXPECT_GT(bytes.size(), 0u);
            EXPECT_LE(bytes.size(), file.limit);
        } else {
            EXPECT_EQ(problem.kind, FileError::too_large);
            EXPECT_EQ(problem.phrase, "is larger than " + std::to_string(file.limit >> 20) + " MB");
            EXPECT_TRUE(bytes.empty());
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
