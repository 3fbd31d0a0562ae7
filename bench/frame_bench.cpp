// Google Benchmark of one frame's work per screen (tick and draw into the back buffer) and of the 8x enlargement.
#include "core/game.h"
#include "pictures/pictures.h"
#include "screens/draw.h"
#include "screens/screens.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

BITMAP* display = nullptr;  // 640x480 memory bitmap standing in for the screen

// Starts a headless Allegro in the build folder and loads the generated pictures as the game does.
void load_game_pictures()
{
    const char* build = std::getenv("TAPSPRINT_BUILD");
    if (chdir(build ? build : TAPSPRINT_BUILD_DIR) != 0) {
        std::perror("frame_bench: cannot enter the build folder");
        std::exit(1);
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        std::exit(1);
    set_color_depth(32);
    back_buffer = create_bitmap(BUFFER_WIDTH, BUFFER_HEIGHT);
    display = create_bitmap(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    if (!load_pictures().empty())
        std::exit(1);
}

// Sends standard output to /dev/null while it lives: the walk-on prints every tick.
struct QuietStdout {
    int saved;
    QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        saved = dup(1);
        const int null_file = open("/dev/null", O_WRONLY);
        dup2(null_file, 1);
        close(null_file);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void intro_frame(benchmark::State& state)
{
    intro_screen.enter();
    for (auto _ : state) {
        if (intro_screen.is_finished())
            intro_screen.enter();
        intro_screen.tick(TickInput{});
        intro_screen.draw();
    }
}
BENCHMARK(intro_frame);

void title_frame(benchmark::State& state)
{
    title_screen.enter();
    title_screen.tick(TickInput{});  // clears the latches entering set
    if (state.range(0)) {
        TickInput up;
        up.up = true;
        title_screen.tick(up);
    }
    for (auto _ : state) {
        title_screen.tick(TickInput{});
        title_screen.draw();
    }
    state.SetLabel(state.range(0) ? "HELP selected" : "RUN selected");
}
BENCHMARK(title_frame)->Arg(0)->Arg(1);

// The race at a moment of each phase; every iteration starts again from that moment.
RaceState race_at(RacePhase phase)
{
    QuietStdout quiet;
    race_screen.enter();
    const int walk_on_ticks = phase == RacePhase::pre_race ? 300 : WALK_ON_TICKS + 1;
    for (int t = 0; t < walk_on_ticks; t++)
        race_screen.tick(TickInput{});
    for (int t = 0; phase != RacePhase::pre_race && current_race().phase != phase && t < 2000; t++) {
        TickInput input;
        input.space = t % 2;
        race_screen.tick(input);
        if (phase == RacePhase::running && current_race().distance > 200)
            break;
    }
    return current_race();
}

void race_frame(benchmark::State& state)
{
    const RacePhase phase = RacePhase(state.range(0));
    const RaceState moment = race_at(phase);
    QuietStdout quiet;
    for (auto _ : state) {
        RaceState race = moment;
        tick_race(race, TickInput{});
        draw_race(race);
    }
    state.SetLabel(phase == RacePhase::pre_race ? "walk-on" : phase == RacePhase::running ? "running" : "result");
}
BENCHMARK(race_frame)
    ->Arg(int(RacePhase::pre_race))
    ->Arg(int(RacePhase::running))
    ->Arg(int(RacePhase::finished));

void enlarge(benchmark::State& state)
{
    for (auto _ : state) {
        stretch_blit(back_buffer, display, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT, 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * DISPLAY_WIDTH * DISPLAY_HEIGHT * 4);
}
BENCHMARK(enlarge);

}  // namespace

int main(int argc, char** argv)
{
    load_game_pictures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
