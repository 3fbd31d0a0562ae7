// assetgen ASSETS_DIR OUT_DIR: writes the game's pictures and music (formats/data_files.h), the icons and the window's icon under OUT_DIR.
#include "assetgen.h"

#include <cstdio>

// Runs the picture, icon and music generators in turn; icons need successful pictures, but music
// is attempted even after a failure.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: assetgen ASSETS_DIR OUT_DIR\n");
        return 2;
    }
    bool ok = make_pictures(argv[1], argv[2]);
    ok = ok && make_icons(argv[2]);
    ok = make_music(argv[1], argv[2]) && ok;
    return ok ? 0 : 1;
}
