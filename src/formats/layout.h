// The sprite sheet's layout, shared by the game, which cuts it, and the asset generator, which draws it.
#pragma once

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
