// Data files read whole, with their size limit, the same on every platform (data_file.h opens and reads them).
#include "platform/data_file.h"
#include "platform/platform.h"

// The phrase of each kind of problem, as platform.h quotes it.
static std::string problem_phrase(FileError kind, const std::string& reason, std::size_t limit)
{
    switch (kind) {
    case FileError::none:
        return "";
    case FileError::missing:
        return "is missing";
    case FileError::permission_denied:
        return "cannot be opened: permission denied";
    case FileError::cannot_open:
        return "cannot be opened: " + reason;
    case FileError::not_regular:
        return "is not a regular file";
    case FileError::too_large:
        return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MB";
    case FileError::cannot_read:
        return "cannot be read";
    }
    return "";
}

// Reads the open file to its end, refusing it as soon as it holds more than limit bytes (its size
// may have grown since it was opened).
static FileError read_whole(DataFileHandle file, std::uint64_t size, std::size_t limit,
                            std::vector<unsigned char>& bytes)
{
    if (size > limit)
        return FileError::too_large;
    unsigned char chunk[65536];
    for (;;) {
        const long got = read_data_chunk(file, chunk, sizeof chunk);
        if (got < 0)
            return FileError::cannot_read;
        if (got == 0)
            return FileError::none;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > limit)
            return FileError::too_large;
    }
}

FileProblem read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const OpenedDataFile opened = open_data_file(path);
    if (opened.kind != FileError::none)
        return {opened.kind, problem_phrase(opened.kind, opened.reason, limit)};
    const FileError kind = read_whole(opened.handle, opened.size, limit, bytes);
    close_data_file(opened.handle);
    if (kind != FileError::none)
        bytes.clear();
    return {kind, problem_phrase(kind, opened.reason, limit)};
}
