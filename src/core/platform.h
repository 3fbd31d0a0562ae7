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

// Starts Allegro (allegro_init) with the game's window named for the desktop: its title, and a
// window class of its own (instance and class name), so that docks and taskbars match the window
// to the game's menu entry. Where the window system reads the class only when the window is
// created, it is given before allegro_init creates it. Returns allegro_init's result.
int init_allegro_with_window_name(const char* title, const char* instance_name, const char* class_name);
