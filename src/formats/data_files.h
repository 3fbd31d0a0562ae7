// The game's five data files, by their paths from its data folder: the one place they are written.
#pragma once

// CMake reads these lines (cmake/data_files.cmake) for the build, the web page and the man page:
// keep each a plain `constexpr const char* NAME = "path";` on one line.
constexpr const char* INTRO_PICTURE_PATH = "bmp/intro.bmp";
constexpr const char* TITLE_PICTURE_PATH = "bmp/title.bmp";
constexpr const char* BACKGROUND_PICTURE_PATH = "bmp/background.bmp";
constexpr const char* SPRITE_SHEET_PATH = "bmp/spritesheet.bmp";
constexpr const char* MUSIC_PATH = "xm/bgmusic.xm";
