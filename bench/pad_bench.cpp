// Google Benchmark of what a pad costs the game: looking for one where there is none (as the intro
// and the title do at their start and once a second), a tick's reading, and the pad's rules.
#include "core/pad_input.h"
#include "platform/platform.h"

#include <allegro.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool start_allegro()
{
    static const bool started = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    return started;
}

// A title starting with no pad plugged in: Allegro's driver is tried and gives up.
void look_for_missing_pad(benchmark::State& state)
{
    if (!start_allegro())
        state.SkipWithError("Allegro did not start");
    for (auto _ : state)
        screen_started("title");
}

// One tick's reading at the title with no pad: nothing, but a look every 30th tick.
void read_missing_pad(benchmark::State& state)
{
    if (!start_allegro())
        state.SkipWithError("Allegro did not start");
    screen_started("title");
    for (auto _ : state)
        benchmark::DoNotOptimize(read_pad());
}

// The rules for one tick of a pad being mashed.
void pad_rules(benchmark::State& state)
{
    PadReading reading;
    reading.connected = true;
    unsigned tick = 0;
    for (auto _ : state) {
        reading.buttons = (tick++ & 2) ? unsigned{pad_face_bottom} : 0u;
        benchmark::DoNotOptimize(pad_keys(reading));
    }
}

}  // namespace

BENCHMARK(look_for_missing_pad);
BENCHMARK(read_missing_pad);
BENCHMARK(pad_rules);
BENCHMARK_MAIN();
