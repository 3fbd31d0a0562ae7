// Runs the real game's start-up and its intro and title through run_screen for N seconds and reports frames and ticks per second.
#include "core/game.h"
#include "process_stats.h"
#include "screens/screens.h"

#include <cstdio>
#include <cstdlib>

namespace {

double run_seconds = 10.0;
double started_at = 0.0;          // monotonic time of the first frame
double first_frame_after = -1.0;  // seconds from process start to the first frame on the display
long frames = 0;
long ticks = 0;
const Screen* inner = nullptr;    // the real screen being measured

bool time_is_up()
{
    return first_frame_after >= 0.0 && monotonic_seconds() - started_at >= run_seconds;
}

void counting_enter() { inner->enter(); }
bool counting_is_finished() { return inner->is_finished() || time_is_up(); }
void counting_tick(const TickInput& input)
{
    inner->tick(input);
    if (first_frame_after >= 0.0)
        ticks++;
}
// The frame is enlarged right after draw returns; the first one counts from the next draw.
void counting_draw()
{
    inner->draw();
    if (first_frame_after < 0.0) {
        first_frame_after = seconds_since_process_start();
        started_at = monotonic_seconds();
    } else {
        frames++;
    }
}

const Screen counting_screen = {counting_enter, counting_is_finished, counting_tick, counting_draw};

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        run_seconds = std::atof(argv[1]);
    init_game();
    for (const Screen* screen : {&intro_screen, &title_screen}) {
        inner = screen;
        run_screen(counting_screen);
        if (time_is_up())
            break;
    }
    const double elapsed = monotonic_seconds() - started_at;
    std::printf("program game\nseconds %.3f\nframes_per_second %.1f\nticks_per_second %.3f\n"
                "first_frame_seconds %.3f\npeak_resident_kb %ld\n",
                elapsed, double(frames) / elapsed, double(ticks) / elapsed, first_frame_after, peak_resident_kb());
    return 0;
}
END_OF_MAIN()
