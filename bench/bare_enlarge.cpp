// The least a frame can cost: Allegro, a 640x480 display set as the game sets it, and one 8x enlargement of an 80x60 picture per frame.
#include "process_stats.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

// Measures a bare full-screen stretch: it sets up Allegro, loads one picture, then blits it to the
// screen until the requested seconds pass, and prints the rate, start-up time and peak memory.
int main(int argc, char** argv)
{
    const double run_seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0)
        return 1;
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 640, 480, 0, 0) != 0 &&
        set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "bare_enlarge: no 640x480 display: %s\n", allegro_error);
        return 1;
    }
    BITMAP* picture = load_bitmap("bmp/intro.bmp", nullptr);
    if (!picture) {
        std::fprintf(stderr, "bare_enlarge: run it in the build folder, where bmp/intro.bmp is\n");
        return 1;
    }
    // This first blit comes before the clock starts, so it counts towards first_frame but not
    // towards frames.
    stretch_blit(picture, screen, 0, 0, 80, 60, 0, 0, 640, 480);
    const double first_frame = seconds_since_process_start();
    const double started_at = monotonic_seconds();
    long frames = 0;
    double elapsed = 0.0;
    // The reading that ends the loop stays in elapsed, so the rate divides by the time really
    // spent, including the last blit's overrun past run_seconds.
    while ((elapsed = monotonic_seconds() - started_at) < run_seconds) {
        stretch_blit(picture, screen, 0, 0, 80, 60, 0, 0, 640, 480);
        frames++;
    }
    std::printf("program bare\nseconds %.3f\nframes_per_second %.1f\nfirst_frame_seconds %.3f\npeak_resident_kb %ld\n",
                elapsed, double(frames) / elapsed, first_frame, peak_resident_kb());
    return 0;
}
END_OF_MAIN()
