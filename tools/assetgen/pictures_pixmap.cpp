// Parser for the text pixel maps under assets/art/ (format described in pictures_pixmap.h).
#include "pictures_pixmap.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Carries the position and the message through the parser's helpers: parse_pixel_map advances
// line_number, fail builds error from it, and the first failure ends the parse, so error holds a
// single message.
struct ParseState {
    std::string source;
    int line_number = 0;
    std::string error;
};

// The result is false in every case, so a caller can record the message and fail in one statement.
bool fail(ParseState& state, const std::string& message)
{
    state.error = state.source + ":" + std::to_string(state.line_number) + ": " + message;
    return false;
}

// The carriage return counts as blank because read_pixel_map opens files in binary mode, where
// lines ending in CR LF keep it.
std::string trim(const std::string& text)
{
    const char* blanks = " \t\r";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// "7x10" into width and height, both 1..1000.
bool parse_size(const std::string& text, int& width, int& height)
{
    // Both sides of the 'x' must be non-empty. A second 'x', as in "7x1x0", ends up in the height
    // and fails the digit check.
    std::size_t cross = text.find('x');
    if (cross == std::string::npos || cross == 0 || cross + 1 >= text.size())
        return false;
    std::string w = text.substr(0, cross);
    std::string h = text.substr(cross + 1);
    // The limit of four digits keeps std::stoi within int; the range itself is checked after
    // conversion.
    if (w.find_first_not_of("0123456789") != std::string::npos ||
        h.find_first_not_of("0123456789") != std::string::npos || w.size() > 4 || h.size() > 4)
        return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 1 && height >= 1 && width <= 1000 && height <= 1000;
}

// "20,20,30" into a colour with each part 0..255.
bool parse_rgb(const std::string& text, Rgb& colour)
{
    int parts[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The last part runs to the end of the text, so a fourth number isn't dropped unnoticed:
        // "1,2,3,4" leaves "3,4" as the third part, and its comma fails the digit check.
        std::size_t end = i < 2 ? text.find(',', start) : text.size();
        if (end == std::string::npos)
            return false;
        std::string part = trim(text.substr(start, end - start));
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        parts[i] = std::stoi(part);
        if (parts[i] > 255)
            return false;
        start = end + 1;
    }
    colour = {parts[0], parts[1], parts[2]};
    return true;
}

// "legend K = 20,20,30 note" (the word "legend" already removed).
bool parse_legend(ParseState& state, const std::string& rest, std::map<char, Pixel>& legend)
{
    std::string body = trim(rest);
    // The body is trimmed, so its first character can't be a blank; the space required after it
    // limits a pixel to one character.
    if (body.size() < 3 || body[1] != ' ' || body.find('=') == std::string::npos)
        return fail(state, "a legend line looks like 'legend K = 20,20,30' or 'legend . = transparent'");
    char symbol = body[0];
    // A pixel row starting with '#' would be skipped as a comment by parse_pixel_map.
    if (symbol == '#')
        return fail(state, "'#' starts a comment and cannot be a pixel character");
    if (legend.count(symbol) != 0)
        return fail(state, std::string("pixel character '") + symbol + "' is already in the legend");
    std::string value = trim(body.substr(body.find('=') + 1));
    // Only the first word counts and the rest is a free note. A colour therefore can't contain
    // blanks: "20, 20, 30" is cut to "20," and refused.
    std::string word = value.substr(0, value.find_first_of(" \t"));
    if (word == "transparent") {
        legend[symbol] = Pixel{true, {255, 0, 255}};
        return true;
    }
    Rgb colour{};
    if (!parse_rgb(word, colour))
        return fail(state, "colour '" + word + "' is not 'transparent' or R,G,B with each part 0 to 255");
    // An opaque pixel in this colour would look the same as the background draw_sprite_sheet
    // clears to, and masked drawing would leave it out.
    if (colour.r == 255 && colour.g == 0 && colour.b == 255)
        return fail(state, "255,0,255 is the mask colour; write 'transparent' instead");
    legend[symbol] = Pixel{false, colour};
    return true;
}

// Runs when the next frame line or the end of the text closes a frame. Before the first frame
// there is nothing to check, hence the null case. Surplus rows are refused as they are read, so
// this catches frames that are too short.
bool finish_frame(ParseState& state, const PixelMap& map, const PixelFrame* frame, int rows)
{
    if (frame != nullptr && rows != map.height)
        return fail(state, "frame '" + frame->name + "' has " + std::to_string(rows) + " rows, expected " +
                               std::to_string(map.height));
    return true;
}

}  // namespace

// Reads line by line and stops at the first error. On failure the map may hold whatever was parsed
// so far, so use it only when the result is true.
bool parse_pixel_map(const std::string& text, const std::string& source, PixelMap& map, std::string& error)
{
    ParseState state;
    state.source = source;
    // Starting from an empty map lets width 0 stand for "no size line yet", since parse_size
    // accepts nothing below 1.
    map = PixelMap{};
    map.source = source;
    std::map<char, Pixel> legend;
    // The frame that pixel rows are added to; null until the first frame line.
    PixelFrame* frame = nullptr;
    int frame_rows = 0;

    std::istringstream lines(text);
    std::string raw;
    bool ok = true;
    while (ok && std::getline(lines, raw)) {
        ++state.line_number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::string keyword = line.substr(0, line.find(' '));
        // A keyword standing alone gives an empty rest; substr would throw if asked to start
        // beyond the end of the line.
        std::string rest = line.size() > keyword.size() ? line.substr(keyword.size() + 1) : "";
        if (keyword == "size") {
            if (map.width != 0)
                ok = fail(state, "the size is given twice");
            else if (!parse_size(trim(rest), map.width, map.height))
                ok = fail(state, "a size line looks like 'size 7x10'");
        } else if (keyword == "legend") {
            ok = parse_legend(state, rest, legend);
        } else if (keyword == "frame") {
            std::string name = trim(rest);
            if (map.width == 0)
                ok = fail(state, "the size line must come before the first frame");
            else if (name.empty() || name.find_first_of(" \t") != std::string::npos)
                ok = fail(state, "a frame line looks like 'frame NAME' with a one-word name");
            else if (find_frame(map, name) != nullptr)
                ok = fail(state, "frame '" + name + "' is given twice");
            else if (finish_frame(state, map, frame, frame_rows)) {
                // The previous frame has just passed its row check, so the pointer and the row
                // count can move on to the new one.
                map.frames.push_back(PixelFrame{name, {}});
                frame = &map.frames.back();
                frame_rows = 0;
            } else
                ok = false;
        } else if (frame == nullptr) {
            ok = fail(state, "pixel row '" + line + "' comes before any 'frame' line");
        } else if (frame_rows == map.height) {
            // Checked before the row's width, so a surplus row is reported as surplus whatever its
            // length.
            ok = fail(state, "frame '" + frame->name + "' has more than " + std::to_string(map.height) + " rows");
        } else if (static_cast<int>(line.size()) != map.width) {
            ok = fail(state, "row has " + std::to_string(line.size()) + " pixels, expected " +
                                 std::to_string(map.width));
        } else {
            // Characters are looked up at once, so a legend line may follow a frame line but must
            // come before the first row that uses its character.
            for (std::size_t column = 0; ok && column < line.size(); ++column) {
                auto entry = legend.find(line[column]);
                if (entry == legend.end())
                    ok = fail(state, std::string("pixel character '") + line[column] + "' in column " +
                                         std::to_string(column + 1) + " is not in the legend");
                else
                    frame->pixels.push_back(entry->second);
            }
            ++frame_rows;
        }
    }
    if (ok) {
        ++state.line_number;
        ok = finish_frame(state, map, frame, frame_rows);
    }
    if (ok && map.frames.empty())
        ok = fail(state, "the file holds no frame");
    // On success the caller's error string is left as it was.
    if (!ok)
        error = state.error;
    return ok;
}

bool read_pixel_map(const std::string& path, PixelMap& map, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // The path becomes the source, so parse errors start with it just as the message for an
    // unopened file does.
    return parse_pixel_map(text.str(), path, map, error);
}

// Names must match exactly, including case. The pointer refers into the map, so it must not
// outlive the map or a change to its frames; an unknown name gives null, which callers check.
const PixelFrame* find_frame(const PixelMap& map, const std::string& name)
{
    for (const PixelFrame& frame : map.frames)
        if (frame.name == name)
            return &frame;
    return nullptr;
}
