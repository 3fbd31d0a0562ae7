// assetgen ASSETS_DIR OUT_DIR: writes OUT_DIR/bmp/*.bmp, OUT_DIR/xm/bgmusic.xm, the icons and the window's icon.
#include "assetgen.h"

#include <cstdio>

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
