// What each platform gives the one whole-file reader (files.cpp): opening, reading and closing a data file.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An open data file: a file descriptor, or a Windows handle.
using DataFileHandle = std::intptr_t;

// What opening a data file found.
struct OpenedDataFile {
    FileError kind;         // none (open), missing, permission_denied, cannot_open or not_regular
    std::string reason;     // for cannot_open, the system's own words; "" otherwise
    DataFileHandle handle;  // when open
    std::uint64_t size;     // when open: the size the system reports
};

// Opens the file for reading only if it is a regular file (checked on the open file), never
// waiting on it (a FIFO or a device cannot stall start-up).
OpenedDataFile open_data_file(const char* path);
// Reads up to size bytes: how many were read, 0 at the end of the file, -1 when reading failed.
long read_data_chunk(DataFileHandle file, unsigned char* chunk, std::size_t size);
void close_data_file(DataFileHandle file);
