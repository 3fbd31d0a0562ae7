// What the game needs of the operating system beside Allegro, behind one interface per platform.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads a whole data file into bytes. The file is opened only if it is a regular file (checked
// on the open file, so nothing can be swapped in between) and at most limit bytes are read.
// Returns "" on success, otherwise a phrase to follow the file's name: "is missing",
// "cannot be opened: permission denied", "is not a regular file", "is larger than N MB", ...
std::string read_data_file(const char* path, std::size_t limit, std::vector<unsigned char>& bytes);

// Makes the folder that holds the game's data the current directory, so that bmp/ and xm/ are
// found whatever folder the game was started from. On Windows that is the folder of the .exe;
// elsewhere the launcher has already chosen it, and nothing changes.
void enter_data_folder();
