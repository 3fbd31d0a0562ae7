// Data files read whole on POSIX systems: the X11 desktops, and the web page's in-memory files.
// File sizes and offsets in 64 bits on 32-bit systems too (armhf): otherwise fstat fails there on a
// file past 2 GB, and a huge picture or module would be called "not a regular file". Set before any
// header.
#define _FILE_OFFSET_BITS 64

#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

static std::string size_limit_phrase(std::size_t limit)
{
    return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
}

FileProblem read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO or a device cannot stall start-up.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {FileError::missing, "is missing"};
        if (errno == EACCES)
            return {FileError::permission_denied, "cannot be opened: permission denied"};
        return {FileError::cannot_open, std::string("cannot be opened: ") + std::strerror(errno)};
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return {FileError::not_regular, "is not a regular file"};
    }
    if (std::uint64_t(status.st_size) > limit) {
        close(fd);
        return {FileError::too_large, size_limit_phrase(limit)};
    }
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            bytes.clear();
            return {FileError::cannot_read, "cannot be read"};
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > limit) {
            close(fd);
            bytes.clear();
            return {FileError::too_large, size_limit_phrase(limit)};
        }
    }
    close(fd);
    return {FileError::none, ""};
}
