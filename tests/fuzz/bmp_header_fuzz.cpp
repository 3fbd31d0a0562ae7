// libFuzzer target: any bytes through the picture-header check, and whatever it accepts rearranged and loaded as the game does.
#include "pictures/bmp_check.h"
#include "pictures/bmp_load.h"
#include "pictures/bmp_rearrange.h"
#include "formats/little_endian.h"
#include "picture_checks.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The most room the rearranged bytes may take: no more than the accepted ones, or, for a picture with
// a Windows header (a bit-field or 32-bit one becomes 24-bit), than its headers and 32 bits a pixel.
std::uint64_t rearranged_limit(const std::vector<unsigned char>& accepted)
{
    if (read_u32(accepted.data() + 14) != 40)
        return accepted.size();
    const std::uint64_t pixels = std::uint64_t(read_u32(accepted.data() + 18)) * read_u32(accepted.data() + 22);
    return std::max<std::uint64_t>(accepted.size(), 54 + 4 * pixels);
}

// The accepted bytes rearranged as the game does, from the headers read once.
std::vector<unsigned char> rearranged(const std::vector<unsigned char>& accepted)
{
    BmpHeaders headers;
    read_bmp_headers(accepted.data(), accepted.size(), headers);
    std::vector<unsigned char> bytes = accepted;
    normalise_bmp_bytes(bytes, headers);
    return bytes;
}

// The accepted bytes rearranged as the game does must pass the check again, and take no more room
// than rearranged_limit.
void check_rearranged(const std::vector<unsigned char>& accepted)
{
    const std::vector<unsigned char> bytes = rearranged(accepted);
    if (bytes.size() > rearranged_limit(accepted) || !check_bmp_bytes(bytes.data(), bytes.size(), 1, 1).empty()) {
        std::fprintf(stderr, "the rearranged picture (%zu bytes from %zu) fails the check\n", bytes.size(),
                     accepted.size());
        std::abort();
    }
}

// Loads accepted bytes as load_picture does, reads the picture's far corner and frees it.
void load_accepted(const std::vector<unsigned char>& bytes)
{
    BITMAP* picture = load_normalised_bmp(rearranged(bytes));
    if (!picture) {
        std::fprintf(stderr, "an accepted picture did not load\n");
        std::abort();
    }
    volatile int corner = getpixel(picture, picture->w - 1, picture->h - 1);
    (void)corner;
    destroy_bitmap(picture);
}

#ifdef LOAD_IN_CHILD
constexpr unsigned CHILD_SECONDS = 10;                       // a load slower than this counts as a hang
constexpr rlim_t CHILD_MEMORY = rlim_t(2048) * 1024 * 1024;  // the same bound as -rss_limit_mb

// Loads in a child process with glibc's own heap checks, so the reader's stray writes surface
// as the child's death; the fuzzer's heap stays clean and it records the input.
void load_in_child(const std::vector<unsigned char>& bytes)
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
        load_accepted(bytes);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            std::abort();
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::fprintf(stderr, "loading %s in the child (signal %d)\n",
                     signal == SIGALRM ? "took longer than 10 s" : "crashed", signal);
        std::abort();
    }
    if (WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "loading ended the child with status %d\n", WEXITSTATUS(status));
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The smallest size the check accepts: every other rule is the same for the game's pictures.
    if (!check_bmp_bytes(data, size, 1, 1).empty())
        return 0;
    const std::vector<unsigned char> bytes(data, data + size);
    check_rearranged(bytes);
#ifdef LOAD_IN_CHILD
    load_in_child(bytes);
#else
    load_accepted(bytes);
#endif
    return 0;
}
