// Loads an XM module that passes its check through DUMB, from memory, and starts rendering it.
#include "music/xm_load.h"

#include "music/xm_check.h"

#include <vector>

// The bytes are widened if need be, then checked, then parsed, and the module that results is what
// start_xm_renderer takes. A failed check or a failed read both end in nullptr with a phrase in
// fault.
DUH* load_checked_xm(const unsigned char* data, std::size_t size, std::string& fault)
{
    std::vector<unsigned char> widened;
    if (widen_xm_header(data, size, widened)) {
        data = widened.data();
        size = widened.size();
    }
    fault = check_xm_bytes(data, size);
    if (!fault.empty())
        return nullptr;
    // data may point into widened by now, so that vector has to stay alive until the file is
    // closed.
    DUMBFILE* file = dumbfile_open_memory(reinterpret_cast<const char*>(data), static_cast<long>(size));
    DUH* module = file ? dumb_read_xm_quick(file) : nullptr;
    if (file)
        dumbfile_close(file);
    if (!module)
        fault = "could not be read by the music player";
    return module;
}

DUH_SIGRENDERER* start_xm_renderer(DUH* module, int order, int channels)
{
    DUH_SIGRENDERER* renderer = dumb_it_start_at_order(module, channels, order);
    if (renderer)
        dumb_it_set_xm_speed_zero_callback(duh_get_it_sigrenderer(renderer), dumb_it_callback_terminate, nullptr);
    return renderer;
}
