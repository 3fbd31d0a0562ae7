// Text pixel maps: the readable source format of the game's sprites, letters and small pictures.
//
// A pixel map file holds one family of same-sized frames:
//
//   # a comment
//   size 7x10
//   legend . = transparent
//   legend K = 20,20,30        text after the colour is a note
//   frame 0
//   ..KK...
//   ...
//   frame 1
//   ...
//
// Every frame has exactly the declared size; every pixel character must be in the
// legend. '#' and space cannot be pixel characters. Transparent pixels become the
// mask colour (magenta) in the generated pictures, which is why 255,0,255 itself
// cannot be given as an opaque colour.
#pragma once

#include <string>
#include <vector>

struct Rgb {
    int r;
    int g;
    int b;
};

struct Pixel {
    bool transparent;
    Rgb colour;  // meaningful only when not transparent
};

struct PixelFrame {
    std::string name;           // the word after "frame"
    std::vector<Pixel> pixels;  // row by row, width * height of them
};

struct PixelMap {
    std::string source;  // file name used in messages
    int width = 0;
    int height = 0;
    std::vector<PixelFrame> frames;  // in file order
};

// Parses the text of a pixel map. On failure returns false and sets error to
// "SOURCE:LINE: what is wrong".
bool parse_pixel_map(const std::string& text, const std::string& source, PixelMap& map, std::string& error);

// Reads and parses a pixel map file; a missing file is reported the same way.
bool read_pixel_map(const std::string& path, PixelMap& map, std::string& error);

// The frame called name, or nullptr.
const PixelFrame* find_frame(const PixelMap& map, const std::string& name);
