// The operating system beside Allegro on Linux and other POSIX systems.
#include "core/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Opens the file once and does the checks and the reading on that one descriptor: first its kind,
// then its reported size, then the contents in chunks. Refusals after the open close the
// descriptor and leave bytes empty. Entering the data folder is a no-op here.
std::string read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO or a device cannot stall start-up.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "is missing";
        if (errno == EACCES)
            return "cannot be opened: permission denied";
        return std::string("cannot be opened: ") + std::strerror(errno);
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return "is not a regular file";
    }
    if (std::uint64_t(status.st_size) > limit) {
        close(fd);
        return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
    }
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal arriving before any data makes read fail with EINTR; that is no fault of the
        // file, so the read is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            bytes.clear();
            return "cannot be read";
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // The file may have grown since fstat, so the limit is tested again after each chunk;
        // bytes overshoots it by at most one chunk before being dropped.
        if (bytes.size() > limit) {
            close(fd);
            bytes.clear();
            return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
        }
    }
    close(fd);
    return "";
}

void enter_data_folder()
{
}
