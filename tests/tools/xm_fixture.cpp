// xm_fixture PATH FAULT: writes the tests' tiny XM module with one fault (or none: "good") to PATH.
#include "xm_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xm_fixture PATH good|bpm0|bpm256|sample_past_file|noteoff_instrument0|"
                             "noteoff_missing_instrument|cell_past_data|short_header_f00\n");
        return 2;
    }
    const std::string fault = argv[2];
    TinyModule m;
    // A sample of 256 bytes: long enough to be heard, and the size the refusal of a long one names.
    m.instruments = {{256}};
    if (fault == "bpm0")
        m.bpm = 0;
    else if (fault == "bpm256")
        m.bpm = 256;
    else if (fault == "sample_past_file") {
        m.instruments = {{0x7FFFFFF0}};
        m.sample_bytes_present = 256;
    } else if (fault == "noteoff_instrument0")
        m.patterns = {{2, {0x83, 49, 1, 0x80, 0x83, 97, 0, 0x80}}};
    else if (fault == "noteoff_missing_instrument")
        m.patterns = {{2, {0x83, 49, 1, 0x80, 0x83, 97, 200, 0x80}}};
    else if (fault == "cell_past_data")
        m.patterns = {{2, {0x83, 49, 1, 0x80, 0x80, 0x9f, 49}}};
    else if (fault == "short_header_f00") {
        // As today's most used tracker saves it: a header of 20 bytes plus its one order, one channel;
        // row 0 starts a looped saw (C-5), row 11 releases it, row 15 holds F00 (speed 0).
        m.header_size = 20 + 1;
        m.channels = 1;
        Bytes cells;
        for (int row = 0; row < 16; row++) {
            const Bytes cell = row == 0 ? Bytes{0x83, 61, 1} : row == 11 ? Bytes{0x81, 97} : row == 15 ? Bytes{0x98, 0x0F, 0} : Bytes{0x80};
            cells.insert(cells.end(), cell.begin(), cell.end());
        }
        m.patterns = {{16, cells}};
        m.instruments = {{32}};
        m.volume_type = 0;
        m.samples_looped = true;
        m.sample_starts_with = Bytes(32, 8);
        m.sample_starts_with[0] = 0;
    } else if (fault != "good") {
        std::fprintf(stderr, "xm_fixture: no fault called %s\n", argv[2]);
        return 2;
    }
    const Bytes bytes = write(m);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
