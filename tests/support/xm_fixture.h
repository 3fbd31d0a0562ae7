// The tests' XM fixture writer: a tiny module written field by field, so that every field can be given any value.
#pragma once

#include "formats/little_endian.h"  // set_u16 and set_u32 overwrite a value already written

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A small module written byte by byte, so that every field can be given any value.
struct TinyModule {
    int channels = 2;
    int orders = 1;
    int speed = 6;
    int bpm = 125;
    int declared_patterns = -1;     // -1: as many as there are
    int declared_instruments = -1;  // -1: as many as there are
    std::uint32_t header_size = 276;  // its order table is as long as the header leaves room for
    int restart = 0;
    Bytes order_table;                // its first entries (the others 0)
    unsigned version = 0x0104;
    // Each pattern: its declared rows and its packed cells. The default plays C-4 on instrument 1
    // in the first channel, then releases it with a note-off.
    std::vector<std::pair<int, Bytes>> patterns = {{2, {0x83, 49, 1, 0x80, 0x81, 97, 0x80}}};
    // Each instrument: the declared length of each of its 8-bit samples, whose data follow in full.
    std::vector<std::vector<std::uint32_t>> instruments = {{16}};
    std::uint32_t instrument_header_size = 263;
    std::uint32_t sample_header_size = 40;
    int volume_points = 2;
    int volume_type = 1;  // envelope on
    int second_level = 64;
    int panning_points = 0;
    int panning_type = 0;  // envelope off
    int panning_second_level = 32;
    int vibrato_type = 0;
    int sample_type = 0;           // bits added to each sample's type byte: 0x10 16-bit, 0x20 stereo
    int sample_reserved = 0;       // the sample header's byte after the relative note
    Bytes sample_starts_with;      // the first bytes of each sample's data, in place of the saw's
    bool samples_looped = false;   // every sample loops forward, whole unless the loop is given
    std::uint32_t loop_start = 0;  // with samples_looped: where each sample's loop starts, in bytes
    std::uint32_t loop_length = 0;  // with samples_looped: its length in bytes (0: to the sample's end)
    std::size_t sample_bytes_present = SIZE_MAX;  // cut each sample's data to this many bytes
    std::size_t cut_to = SIZE_MAX;                // cut the whole file to this many bytes
};

// The module's bytes as the fields say, whatever they say.
Bytes write(const TinyModule& m);
// The default module with one change made to it, written.
Bytes with(const std::function<void(TinyModule&)>& change);
