// The XM writer: lays an XmModule out byte by byte, little-endian, as XM files of version 1.04 are.
#include "music_xm.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int HEADER_SIZE = 276;             // from offset 60, including the 256-byte order table
constexpr int PATTERN_HEADER_SIZE = 9;
constexpr int INSTRUMENT_HEADER_SIZE = 263;  // including its own size field
constexpr int SAMPLE_HEADER_SIZE = 40;
constexpr int ENVELOPE_POINTS = 12;

using Bytes = std::vector<unsigned char>;

// Writes text cut or zero-padded to exactly size bytes.
void put_text(Bytes& out, const std::string& text, size_t size, char pad = '\0')
{
    for (size_t i = 0; i < size; ++i)
        out.push_back(static_cast<unsigned char>(i < text.size() ? text[i] : pad));
}

// Packs one row of one channel: a flag byte saying which of the five fields follow, then those fields;
// a cell using all five is written whole, without the flag byte.
void put_cell(Bytes& out, const XmCell& cell)
{
    if (cell.note && cell.instrument && cell.volume && cell.effect && cell.param) {
        for (int field : {cell.note, cell.instrument, cell.volume, cell.effect, cell.param})
            put_u8(out, field);
        return;
    }
    int flags = 0x80;
    if (cell.note)
        flags |= 0x01;
    if (cell.instrument)
        flags |= 0x02;
    if (cell.volume)
        flags |= 0x04;
    if (cell.effect)
        flags |= 0x08;
    if (cell.param)
        flags |= 0x10;
    put_u8(out, flags);
    if (cell.note)
        put_u8(out, cell.note);
    if (cell.instrument)
        put_u8(out, cell.instrument);
    if (cell.volume)
        put_u8(out, cell.volume);
    if (cell.effect)
        put_u8(out, cell.effect);
    if (cell.param)
        put_u8(out, cell.param);
}

void put_pattern(Bytes& out, const XmPattern& pattern)
{
    Bytes packed;
    for (const XmCell& cell : pattern.cells)
        put_cell(packed, cell);
    put_u32(out, PATTERN_HEADER_SIZE);
    put_u8(out, 0);  // packing type
    put_u16(out, pattern.rows);
    put_u16(out, static_cast<int>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

void put_instrument(Bytes& out, const XmInstrument& instrument)
{
    size_t start = out.size();
    put_u32(out, INSTRUMENT_HEADER_SIZE);
    put_text(out, instrument.name, 22);
    put_u8(out, 0);  // type
    put_u16(out, static_cast<int>(instrument.samples.size()));
    put_u32(out, SAMPLE_HEADER_SIZE);
    for (int note = 0; note < 96; ++note)
        put_u8(out, instrument.keymap[note]);
    for (int i = 0; i < ENVELOPE_POINTS; ++i) {
        bool used = i < static_cast<int>(instrument.volume_envelope.size());
        put_u16(out, used ? instrument.volume_envelope[i].tick : 0);
        put_u16(out, used ? instrument.volume_envelope[i].level : 0);
    }
    for (int i = 0; i < ENVELOPE_POINTS; ++i) {
        put_u16(out, 0);
        put_u16(out, 32);  // panning envelope, unused: centre
    }
    put_u8(out, static_cast<int>(instrument.volume_envelope.size()));
    put_u8(out, 0);  // panning envelope points
    put_u8(out, std::max(instrument.sustain_point, 0));
    put_u8(out, 0);  // volume loop start
    put_u8(out, 0);  // volume loop end
    put_u8(out, 0);  // panning sustain, loop start, loop end
    put_u8(out, 0);
    put_u8(out, 0);
    int volume_type = 0;
    if (!instrument.volume_envelope.empty())
        volume_type |= 1;
    if (!instrument.volume_envelope.empty() && instrument.sustain_point >= 0)
        volume_type |= 2;
    put_u8(out, volume_type);
    put_u8(out, 0);  // panning type
    put_u8(out, instrument.vibrato_type);
    put_u8(out, instrument.vibrato_sweep);
    put_u8(out, instrument.vibrato_depth);
    put_u8(out, instrument.vibrato_rate);
    put_u16(out, instrument.fadeout);
    out.resize(start + INSTRUMENT_HEADER_SIZE, 0);  // the reserved tail

    for (const XmSample& sample : instrument.samples) {
        uint32_t bytes = static_cast<uint32_t>(sample.pcm.size() * 2);
        put_u32(out, bytes);
        put_u32(out, 0);                            // loop start
        put_u32(out, sample.looped ? bytes : 0);    // loop length
        put_u8(out, sample.volume);
        put_u8(out, sample.finetune);
        put_u8(out, 0x10 | (sample.looped ? 1 : 0));  // 16-bit, forward loop or none
        put_u8(out, 128);                             // panning: centre
        put_u8(out, sample.relative_note);
        put_u8(out, 0);
        put_text(out, sample.name, 22);
    }
    for (const XmSample& sample : instrument.samples) {
        int16_t previous = 0;
        for (int16_t value : sample.pcm) {
            put_u16(out, static_cast<uint16_t>(value - previous));
            previous = value;
        }
    }
}

}  // namespace

std::vector<unsigned char> write_xm(const XmModule& module)
{
    Bytes out;
    put_text(out, "Extended Module: ", 17);
    put_text(out, module.name, 20);
    put_u8(out, 0x1A);
    put_text(out, "Tap Sprint assetgen", 20, ' ');
    put_u16(out, 0x0104);
    put_u32(out, HEADER_SIZE);
    put_u16(out, static_cast<int>(module.order.size()));
    put_u16(out, module.restart);
    put_u16(out, module.channels);
    put_u16(out, static_cast<int>(module.patterns.size()));
    put_u16(out, static_cast<int>(module.instruments.size()));
    put_u16(out, 1);  // linear frequency table
    put_u16(out, module.speed);
    put_u16(out, module.tempo);
    for (int i = 0; i < 256; ++i)
        put_u8(out, i < static_cast<int>(module.order.size()) ? module.order[i] : 0);
    for (const XmPattern& pattern : module.patterns)
        put_pattern(out, pattern);
    for (const XmInstrument& instrument : module.instruments)
        put_instrument(out, instrument);
    return out;
}
