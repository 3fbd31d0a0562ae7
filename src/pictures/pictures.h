// The picture catalogue: the picture files, their checked loading and the sprites cut from the sheet.
#pragma once

#include "formats/layout.h"

#include <allegro.h>

#include <string>

extern BITMAP* intro_image;          // its 80x60 top-left corner is the intro screen
extern BITMAP* title_image;          // its 80x60 top-left corner is the title screen
extern BITMAP* background_image;     // at least 545x60, scrolled by the race
extern BITMAP* walk_frames[SHEET_WALK.count];            // 7x10 runner in the walk-on: 1-8 walk cycle, 9 set pose
extern BITMAP* run_frames[SHEET_RUN.count];              // 7x10 runner in the race: 0 standing, 1-8 run cycle
extern BITMAP* companion_frames[SHEET_COMPANION.count];  // 5x6 starter: 0-3 walk cycle, 4 pistol raised, 5 firing
extern BITMAP* finish_marker;        // 4x8 marker shown beside the runner on the result display

// Where a picture comes from and the smallest size the game reads of it.
struct PictureFile {
    const char* path;
    int min_width;
    int min_height;
};
// The paths are formats/data_files.h's.
extern const PictureFile intro_picture_file;       // INTRO_PICTURE_PATH, 80x60
extern const PictureFile title_picture_file;       // TITLE_PICTURE_PATH, 80x60
extern const PictureFile background_picture_file;  // BACKGROUND_PICTURE_PATH, 545x60
extern const PictureFile sprite_sheet_file;        // SPRITE_SHEET_PATH, 70x34

// Loads a picture after checking its file. Returns nullptr when it cannot, with problem set to the
// whole sentence saying why (the picture, what is wrong, what to do), for the start-up to show.
BITMAP* load_picture(const PictureFile& file, std::string& problem);

// Loads the intro, title and background pictures and the sprite sheet, in that order, and cuts the
// sheet into the sprite families; the sheet itself is released. Returns "" when every picture is
// there, otherwise the sentence about the first that is not (the pictures before it stay loaded).
std::string load_pictures();

// Creates a memory bitmap at the current colour depth. Returns nullptr when memory runs out, with
// problem set to the sentence saying so.
BITMAP* make_bitmap(int width, int height, std::string& problem);
