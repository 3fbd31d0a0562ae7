// The operating system beside Allegro in a web page: files from the page's memory file system, no signals.
#include "platform/platform.h"

#include <allegro.h>

#include "platform/web/web_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

static std::string size_limit_phrase(std::size_t limit)
{
    return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
}

// The page puts the data files it could fetch in memory before the game starts; the checks are
// the same as on a desktop.
FileProblem read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const int fd = open(path, O_RDONLY);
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

int init_allegro_with_window_name(const char* title, const char*, const char*)
{
    const int result = allegro_init();
    if (result == 0)
        set_window_title(title);
    return result;
}

// A page gets no signals: closing the tab ends everything at once.
void install_signal_handlers()
{
}

bool termination_requested()
{
    return false;
}

// Standard output is the browser's console, one line per call.
void write_output_line(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

const char* const DATA_FOLDER_ADVICE = "the page loads its data files from the bmp/ and xm/ folders beside it";

// The page has put the data files at the root of the memory file system, the current folder.
void enter_data_folder()
{
}

void after_frame_shown()
{
    web_port_yield();
}
