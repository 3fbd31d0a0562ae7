// libFuzzer target: any bytes through the picture-header check, and whatever it accepts through Allegro's load_bitmap.
#include "core/bmp_check.h"

#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string picture_path;  // one temporary .bmp file, rewritten for every accepted input

void remove_picture()
{
    std::remove(picture_path.c_str());
}

// Writes the bytes over the temporary picture; false if the disk refused them.
bool write_picture(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(picture_path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Loads the temporary picture as load_picture does, reads its far corner and frees it.
void load_picture_file()
{
    BITMAP* picture = load_bitmap(picture_path.c_str(), nullptr);
    if (picture) {
        volatile int corner = getpixel(picture, picture->w - 1, picture->h - 1);
        (void)corner;
        destroy_bitmap(picture);
    }
}

#ifdef LOAD_IN_CHILD
constexpr unsigned CHILD_SECONDS = 10;                       // a load slower than this counts as a hang
constexpr rlim_t CHILD_MEMORY = rlim_t(2048) * 1024 * 1024;  // the same bound as -rss_limit_mb

// Loads in a child process with glibc's own heap checks, so the reader's stray writes surface
// as the child's death; the fuzzer's heap stays clean and it records the input.
void load_in_child()
{
    const pid_t child = fork();
    if (child < 0)
        std::abort();
    if (child == 0) {
        // The fuzzer's and the sanitizer's handlers would report from a broken heap: die plainly.
        for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGALRM})
            std::signal(signal, SIG_DFL);
        const rlimit memory = {CHILD_MEMORY, CHILD_MEMORY};
        setrlimit(RLIMIT_AS, &memory);
        alarm(CHILD_SECONDS);
        load_picture_file();
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            std::abort();
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::fprintf(stderr, "load_bitmap %s in the child (signal %d)\n",
                     signal == SIGALRM ? "took longer than 10 s" : "crashed", signal);
        std::abort();
    }
    if (WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "load_bitmap ended the child with status %d\n", WEXITSTATUS(status));
        std::abort();
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        std::abort();
    set_color_depth(32);
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/bmp-fuzz-XXXXXX.bmp";
    const int descriptor = mkstemps(pattern.data(), 4);  // load_bitmap picks its reader by the .bmp ending
    if (descriptor < 0)
        std::abort();
    close(descriptor);
    picture_path = pattern;
    std::atexit(remove_picture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The smallest size the check accepts: every other rule is the same for the game's pictures.
    if (!check_bmp_bytes(data, size, 1, 1).empty())
        return 0;
    if (!write_picture(data, size))
        std::abort();
#ifdef LOAD_IN_CHILD
    load_in_child();
#else
    load_picture_file();
#endif
    return 0;
}
