// The asset generator: turns the readable sources under assets/ into the game's BMPs and XM.
#pragma once

#include <string>

// Each returns true on success; on failure it prints what went wrong to standard error.
bool make_pictures(const std::string& assets_dir, const std::string& out_dir);  // writes out_dir/bmp/*.bmp
bool make_music(const std::string& assets_dir, const std::string& out_dir);     // writes MUSIC_PATH under out_dir
bool make_icons(const std::string& out_dir);  // reads SPRITE_SHEET_PATH under out_dir, writes out_dir/icons/hicolor/*, out_dir/icons/web/* and out_dir/generated/window_icon.inc
