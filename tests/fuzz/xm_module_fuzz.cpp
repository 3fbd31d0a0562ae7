// libFuzzer target: any bytes through the game's module path: header widening, the XM check, DUMB's reader and player.
#include "module_render.h"
#include "music/music.h"
#include "music/xm_check.h"
#include "music/xm_load.h"

#include <cstdint>
#include <string>

constexpr int SECONDS_PLAYED = 3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string fault;
    DUH* module = load_checked_xm(data, size, fault);
    if (module) {
        render_as_game(module, long(SECONDS_PLAYED) * MUSIC_RATE, xm_restart_order(data, size));
        unload_duh(module);
    }
    return 0;
}
