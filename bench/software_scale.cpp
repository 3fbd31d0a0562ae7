// The per-pixel alternative to the server's scaling: how long the game itself would take to enlarge its 80x60 picture to a monitor's size, in memory, with Allegro's stretch_blit.
// Usage: software_scale [SECONDS]. Prints "software_scale_us WIDTHxHEIGHT MICROSECONDS" per size, for bench/desktop_bench.sh.
#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const double run_seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(32);
    BITMAP* picture = create_bitmap(80, 60);
    clear_to_color(picture, makecol(200, 80, 40));
    // The picture the game would send at each size: the largest whole factor of 80x60 that fits.
    const int sizes[][2] = {{640, 480}, {1440, 1080}, {2880, 2160}};
    for (const auto& size : sizes) {
        BITMAP* target = create_bitmap(size[0], size[1]);
        long runs = 0;
        const auto started = std::chrono::steady_clock::now();
        double elapsed = 0;
        while (elapsed < run_seconds) {
            stretch_blit(picture, target, 0, 0, 80, 60, 0, 0, size[0], size[1]);
            runs++;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
        std::printf("software_scale_us %dx%d %.0f\n", size[0], size[1], elapsed * 1e6 / runs);
        destroy_bitmap(target);
    }
    return 0;
}
