// Google Benchmark of the music's share of start-up: loading a module as the game did before its check, and as it does now.
#include "platform/platform.h"
#include "music/music.h"
#include "music/xm_check.h"
#include "music/xm_load.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The old way: DUMB reads the file itself.
void load_unchecked(benchmark::State& state, std::string path)
{
    dumb_register_stdfiles();
    for (auto _ : state) {
        DUH* module = dumb_load_xm_quick(path.c_str());
        if (!module)
            state.SkipWithError("DUMB could not load the module");
        unload_duh(module);
    }
}

// The game's way: read once with a size cap, check, and let DUMB read the checked bytes.
void load_checked(benchmark::State& state, std::string path)
{
    for (auto _ : state) {
        std::vector<unsigned char> bytes;
        const FileProblem file = read_data_file(path.c_str(), MUSIC_MAX_BYTES, bytes);
        std::string fault = file.phrase;
        DUH* module = file.kind == FileError::none ? load_checked_xm(bytes.data(), bytes.size(), fault) : nullptr;
        if (!module)
            state.SkipWithError(("refused: " + fault).c_str());
        unload_duh(module);
    }
}

// The check alone, on bytes already read.
void check_only(benchmark::State& state, std::string path)
{
    std::vector<unsigned char> bytes;
    read_data_file(path.c_str(), MUSIC_MAX_BYTES, bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(check_xm_bytes(bytes.data(), bytes.size()));
}

}  // namespace

// Modules: the build's xm/bgmusic.xm, and any listed in TAPSPRINT_MODULES (separated by ':').
int main(int argc, char** argv)
{
    std::vector<std::string> modules = {std::string(TAPSPRINT_BUILD_DIR) + "/xm/bgmusic.xm"};
    if (const char* more = std::getenv("TAPSPRINT_MODULES")) {
        std::stringstream list(more);
        for (std::string path; std::getline(list, path, ':');)
            if (!path.empty())
                modules.push_back(path);
    }
    for (const std::string& path : modules) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        benchmark::RegisterBenchmark(("load_unchecked/" + name).c_str(), load_unchecked, path)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("load_checked/" + name).c_str(), load_checked, path)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("check_only/" + name).c_str(), check_only, path)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
