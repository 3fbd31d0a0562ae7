// The fixed layout the game and its asset generator share: screen size, race length, the title's menu rows, the sprite sheet.
#pragma once

// ---- The screen -------------------------------------------------------------------------------
constexpr int BUFFER_WIDTH = 80;   // back-buffer size in pixels: every picture's screen is this size
constexpr int BUFFER_HEIGHT = 60;
constexpr int DISPLAY_SCALE = 8;   // each back-buffer pixel becomes an 8x8 block on the display
constexpr int DISPLAY_WIDTH = BUFFER_WIDTH * DISPLAY_SCALE;
constexpr int DISPLAY_HEIGHT = BUFFER_HEIGHT * DISPLAY_SCALE;

// ---- The race ---------------------------------------------------------------------------------
constexpr int RACE_LENGTH = 465;  // background pixels from the start line to the finish line
// The race scrolls the background until its view starts at the finish.
constexpr int BACKGROUND_MIN_WIDTH = RACE_LENGTH + BUFFER_WIDTH;

// ---- The title picture ------------------------------------------------------------------------
constexpr int TITLE_ENTRY_LEFT = 30;          // left edge of the "RUN" and "HELP" entries in the title picture
constexpr int TITLE_ENTRY_TOP[2] = {18, 27};  // top rows of the "RUN" and "HELP" entries

// ---- The sprite sheet -------------------------------------------------------------------------
// One family of equal frames in a row of the sheet: frame i's top-left corner is (i * width, top).
struct SheetFamily {
    int count;
    int top;
    int width;
    int height;
};

constexpr SheetFamily SHEET_WALK = {10, 0, 7, 10};         // the runner in the walk-on: 1-8 walk cycle, 9 set pose
constexpr SheetFamily SHEET_RUN = {9, 10, 7, 10};          // the runner in the race: 0 standing, 1-8 run cycle
constexpr SheetFamily SHEET_COMPANION = {6, 20, 5, 6};     // the starter: 0-3 walk cycle, 4 pistol raised, 5 firing
constexpr SheetFamily SHEET_FINISH_MARKER = {1, 26, 4, 8};  // the marker beside the runner on the result display

constexpr int SHEET_WIDTH = SHEET_WALK.count * SHEET_WALK.width;                  // the widest row: 70
constexpr int SHEET_HEIGHT = SHEET_FINISH_MARKER.top + SHEET_FINISH_MARKER.height;  // down to the lowest row: 34
