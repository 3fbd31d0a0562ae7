// The tests' XM fixture writer: every field of a tiny module laid out as the format's bytes.
#include "xm_fixture.h"

#include "music_xm.h"

#include <algorithm>
#include <string>

// Turns a TinyModule into XM bytes: the header and order table, then the patterns, then each
// instrument with its sample headers and sample data. Declared counts, sizes and lengths are
// written as given and may disagree with what follows, which lets a test describe a malformed
// file. with starts from a default TinyModule, applies the caller's change and passes it to write.
Bytes write(const TinyModule& m)
{
    Bytes out;
    const std::string signature = "Extended Module: ";
    out.insert(out.end(), signature.begin(), signature.end());
    out.resize(out.size() + 20, 'x');
    put_u8(out, 0x1A);
    out.resize(out.size() + 20, 't');
    put_u16(out, m.version);
    put_u32(out, m.header_size);
    put_u16(out, m.orders);
    put_u16(out, m.restart);
    put_u16(out, m.channels);
    // A negative declared count means the true one.
    put_u16(out, m.declared_patterns >= 0 ? m.declared_patterns : int(m.patterns.size()));
    put_u16(out, m.declared_instruments >= 0 ? m.declared_instruments : int(m.instruments.size()));
    put_u16(out, 1);
    put_u16(out, m.speed);
    put_u16(out, m.bpm);
    const std::size_t order_table = out.size();
    // header_size includes its own four bytes and the eight 16-bit fields, 20 in all, so 276
    // leaves 256 for orders. Raising it to 20 first stops the unsigned subtraction from wrapping.
    out.resize(out.size() + std::max<std::uint32_t>(m.header_size, 20) - 20, 0);
    // Overwrites the zeros just added, so order_table must fit within them.
    std::copy(m.order_table.begin(), m.order_table.end(), out.begin() + order_table);
    for (const auto& [rows, cells] : m.patterns) {
        // The pattern header's length: 4 + 1 + 2 + 2 bytes.
        put_u32(out, 9);
        put_u8(out, 0);
        put_u16(out, rows);
        put_u16(out, static_cast<unsigned>(cells.size()));
        out.insert(out.end(), cells.begin(), cells.end());
    }
    for (const auto& samples : m.instruments) {
        const std::size_t start = out.size();
        put_u32(out, m.instrument_header_size);
        out.resize(out.size() + 23, 'i');
        put_u16(out, static_cast<unsigned>(samples.size()));
        if (!samples.empty()) {
            put_u32(out, m.sample_header_size);
            out.resize(out.size() + 96, 0);  // every note plays the first sample
            // The other ten points stay zero; volume_points is written separately and may claim
            // more than two.
            const int points[12][2] = {{0, 64}, {10, m.second_level}};
            for (int i = 0; i < 12; i++) {
                put_u16(out, points[i][0]);
                put_u16(out, points[i][1]);
            }
            const int panning[12][2] = {{0, 32}, {10, m.panning_second_level}};
            for (int i = 0; i < 12; i++) {
                put_u16(out, panning[i][0]);
                put_u16(out, panning[i][1]);
            }
            put_u8(out, m.volume_points);
            put_u8(out, m.panning_points);
            out.resize(out.size() + 6, 0);
            put_u8(out, m.volume_type);
            put_u8(out, m.panning_type);
            put_u8(out, m.vibrato_type);
            out.resize(out.size() + 3 + 2 + 2, 0);
        }
        // Only pads, never cuts, and stops at 263 bytes so that a huge declared size does not make
        // a huge file.
        out.resize(std::max<std::size_t>(out.size(), start + std::min<std::uint32_t>(m.instrument_header_size, 263)), 0);
        for (std::uint32_t length : samples) {
            put_u32(out, length);
            put_u32(out, m.samples_looped ? m.loop_start : 0);
            // A loop_length of 0 stands for the sample's full length.
            put_u32(out, m.samples_looped ? (m.loop_length ? m.loop_length : length) : 0);
            put_u8(out, 64);
            put_u8(out, 0);
            put_u8(out, (m.samples_looped ? 1 : 0) | m.sample_type);
            put_u8(out, 128);
            put_u8(out, 0);
            put_u8(out, m.sample_reserved);
            out.resize(out.size() + 22, 's');
        }
        // Data follows only after all of the instrument's sample headers. sample_bytes_present can
        // end it short of the declared length.
        for (std::uint32_t length : samples)
            for (std::uint32_t i = 0; i < length && i < m.sample_bytes_present; i++)
                put_u8(out, i < m.sample_starts_with.size() ? m.sample_starts_with[i] : i % 8 == 0 ? 40 : 0);  // deltas: a rising saw
    }
    // Taking the smaller size means a large cut_to leaves the file whole instead of growing it.
    out.resize(std::min(out.size(), m.cut_to));
    return out;
}

Bytes with(const std::function<void(TinyModule&)>& change)
{
    TinyModule module;
    change(module);
    return write(module);
}
