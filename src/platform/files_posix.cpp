// Data files opened and read on POSIX systems: the X11 desktops, and the web page's in-memory files.
// File sizes and offsets in 64 bits on 32-bit systems too (armhf): otherwise fstat fails there on a
// file past 2 GB, and a huge picture or module would be called "not a regular file". Set before any
// header.
#define _FILE_OFFSET_BITS 64

#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

OpenedDataFile open_data_file(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {FileError::missing, "", -1, 0};
        if (errno == EACCES)
            return {FileError::permission_denied, "", -1, 0};
        return {FileError::cannot_open, std::strerror(errno), -1, 0};
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return {FileError::not_regular, "", -1, 0};
    }
    return {FileError::none, "", fd, std::uint64_t(status.st_size)};
}

long read_data_chunk(DataFileHandle file, unsigned char* chunk, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(int(file), chunk, size);
        if (got >= 0 || errno != EINTR)
            return long(got);
    }
}

void close_data_file(DataFileHandle file)
{
    close(int(file));
}
