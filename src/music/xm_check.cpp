// Checks an XM module the way DUMB's reader walks it, before the music player may read it.
#include "music/xm_check.h"

#include "formats/little_endian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t TITLE_SIZE = 60;         // signature, song name, 0x1A, tracker name, version
constexpr std::size_t HEADER_SIZE = 276;       // from offset 60, including the 256-entry order table
constexpr std::size_t HEADER_FIELDS = 20;      // the header before its order table
constexpr std::size_t PATTERN_HEADER_SIZE = 9;
constexpr std::size_t INSTRUMENT_FIRST_PART = 29;   // size, name, type, sample count
constexpr std::size_t INSTRUMENT_SAMPLED_PART = 243;  // with the sample map, envelopes and vibrato
constexpr std::size_t SAMPLE_HEADER_SIZE = 40;
constexpr int MAX_ORDERS = 256;
constexpr int MAX_CHANNELS = 64;           // what DUMB's player mixes
constexpr int MAX_PATTERNS = 256;
constexpr int MAX_ROWS = 256;
constexpr int MAX_INSTRUMENTS = 128;
constexpr int MAX_SAMPLES_PER_INSTRUMENT = 16;
constexpr int MAX_BYTE_VALUE = 255;        // the player keeps BPM and speed in one byte
constexpr int MAX_ENVELOPE_POINTS = 12;
constexpr int MAX_ENVELOPE_LEVEL = 64;
constexpr int VIBRATO_TYPES = 4;
constexpr int LAST_NOTE = 96;
constexpr int NOTE_OFF = 97;
constexpr int KEY_OFF_EFFECT = 20;         // K: releases the note after a number of ticks, at once with 0
constexpr unsigned CELL_PACKED = 0x80;
constexpr unsigned CELL_NOTE = 0x01;
constexpr unsigned CELL_INSTRUMENT = 0x02;
constexpr unsigned CELL_VOLUME = 0x04;
constexpr unsigned CELL_EFFECT = 0x08;
constexpr unsigned CELL_PARAMETER = 0x10;
constexpr unsigned ENVELOPE_ON = 0x01;
constexpr unsigned SAMPLE_16BIT = 0x10;
constexpr unsigned SAMPLE_STEREO = 0x20;
constexpr unsigned ADPCM_MARK = 0xAD;      // a packer's mark, in a sample header's reserved byte, for 4-bit ADPCM data
constexpr std::size_t OGG_LENGTH_PREFIX = 4;  // packed samples keep their unpacked length before the Ogg stream

// One pattern cell as the reader unpacks it: which fields are present and their values.
struct Cell {
    unsigned fields = 0;
    int note = 0;
    int instrument = 0;
    int effect = 0;
    int parameter = 0;
};

// Reads the cell at pos (the caller knows its first byte is inside the data) and moves pos past it;
// false if the cell runs past the pattern's data.
bool read_cell(const unsigned char* data, std::size_t size, std::size_t& pos, Cell& cell)
{
    cell = Cell{};
    cell.fields = CELL_NOTE | CELL_INSTRUMENT | CELL_VOLUME | CELL_EFFECT | CELL_PARAMETER;
    if (data[pos] & CELL_PACKED)
        cell.fields = data[pos++] & 31;
    int* values[] = {&cell.note, &cell.instrument, nullptr, &cell.effect, &cell.parameter};
    for (int field = 0; field < 5; field++) {
        if (!(cell.fields & (1u << field)))
            continue;
        if (pos >= size)
            return false;
        const int value = data[pos++];
        if (values[field])
            *values[field] = value;
    }
    return true;
}

// Checks one cell's note and instrument. An instrument the module lacks (0, or a number past its count)
// makes the player read past its instrument table when the channel's note is released; beside a note
// that starts it maps to no sample, so the player stops the channel's voice and nothing is left to
// release. Such an instrument is let through only there, unless K00 releases the note in the same cell
// (the player then skips the note and releases the voice still playing).
std::string check_cell(const Cell& cell, int instruments, int row)
{
    if ((cell.fields & CELL_NOTE) && cell.note > NOTE_OFF)
        return "with note " + std::to_string(cell.note) + " in row " + std::to_string(row) + ", outside 1-97";
    if (!(cell.fields & CELL_INSTRUMENT) || (cell.instrument >= 1 && cell.instrument <= instruments))
        return "";
    const bool note_starts = (cell.fields & CELL_NOTE) && cell.note >= 1 && cell.note <= LAST_NOTE;
    const bool released_at_once = (cell.fields & CELL_EFFECT) && cell.effect == KEY_OFF_EFFECT &&
                                  !((cell.fields & CELL_PARAMETER) && cell.parameter != 0);
    if (note_starts && !released_at_once)
        return "";
    const std::string named = cell.instrument == 0 ? "instrument 0" : "instrument " + std::to_string(cell.instrument) +
                                                                          " of " + std::to_string(instruments);
    if ((cell.fields & CELL_NOTE) && cell.note == NOTE_OFF)
        return "with a note-off naming " + named + " in row " + std::to_string(row);
    return "naming " + named + " in row " + std::to_string(row) + " without starting a note";
}

// Checks the pattern at pos and moves pos past it.
std::string check_pattern(const unsigned char* data, std::size_t size, std::size_t& pos, int channels,
                          int instruments)
{
    if (size - pos < PATTERN_HEADER_SIZE)
        return "ending inside its header";
    if (read_u32(data + pos) != PATTERN_HEADER_SIZE)
        return "with a header of " + std::to_string(read_u32(data + pos)) + " bytes, not 9";
    if (data[pos + 4] != 0)
        return "with packing type " + std::to_string(data[pos + 4]) + ", not 0";
    const int rows = static_cast<int>(read_u16(data + pos + 5));
    const std::size_t packed = read_u16(data + pos + 7);
    pos += PATTERN_HEADER_SIZE;
    if (rows > MAX_ROWS)
        return "with " + std::to_string(rows) + " rows, more than 256";
    if (packed > std::size_t(1280) * channels)
        return "with " + std::to_string(packed) + " bytes of cells, more than " + std::to_string(1280 * channels);
    if (size - pos < packed)
        return "running past the end of the file";
    const unsigned char* cells = data + pos;
    pos += packed;
    std::size_t at = 0;
    int channel = 0, row = 0;
    while (at < packed) {
        Cell cell;
        if (!read_cell(cells, packed, at, cell))
            return "with a cell in row " + std::to_string(row) + " running past its data";
        const std::string fault = check_cell(cell, instruments, row);
        if (!fault.empty())
            return fault;
        if (++channel == channels) {
            channel = 0;
            row++;
        }
    }
    if (packed > 0 && row != rows)
        return "holding " + std::to_string(row) + " full rows of cells, not the " + std::to_string(rows) + " it declares";
    return "";
}

// An envelope the player follows must have at most 12 points, each at most level 64.
bool envelope_fits(const unsigned char* points, int count, unsigned type)
{
    if (!(type & ENVELOPE_ON) || count == 0)
        return true;
    if (count > MAX_ENVELOPE_POINTS)
        return false;
    for (int i = 0; i < count; i++)
        if (read_u16(points + 4 * i + 2) > MAX_ENVELOPE_LEVEL)
            return false;
    return true;
}

// Sample data the player would read as plain deltas, and play as loud noise, though a packer compressed it.
std::string compressed_samples(const char* packing)
{
    return std::string("with compressed samples the music player cannot decode (") + packing +
           "); save the module with uncompressed samples";
}

// Whether a sample's data begin with an Ogg stream, right away or after the unpacked length that packers store.
bool starts_ogg_stream(const unsigned char* sample, std::uint32_t length)
{
    static const unsigned char CAPTURE_PATTERN[] = {'O', 'g', 'g', 'S'};
    const std::size_t pattern = sizeof CAPTURE_PATTERN;
    return (length >= pattern && std::memcmp(sample, CAPTURE_PATTERN, pattern) == 0) ||
           (length >= OGG_LENGTH_PREFIX + pattern && std::memcmp(sample + OGG_LENGTH_PREFIX, CAPTURE_PATTERN, pattern) == 0);
}

// Checks the instrument at pos with its samples and moves pos past them.
std::string check_instrument(const unsigned char* data, std::size_t size, std::size_t& pos)
{
    const std::size_t start = pos;
    if (size - pos < INSTRUMENT_FIRST_PART)
        return "ending inside its header";
    const std::uint32_t declared = read_u32(data + pos);
    const int samples = static_cast<int>(read_u16(data + pos + 27));
    if (samples > MAX_SAMPLES_PER_INSTRUMENT)
        return "with " + std::to_string(samples) + " samples, more than 16";
    if (samples > 0) {
        if (size - pos < INSTRUMENT_SAMPLED_PART)
            return "ending inside its header";
        if (read_u32(data + pos + 29) != SAMPLE_HEADER_SIZE)
            return "with sample headers of " + std::to_string(read_u32(data + pos + 29)) + " bytes, not 40";
        const unsigned char* envelope = data + pos + 129;
        if (!envelope_fits(envelope, data[pos + 225], data[pos + 233]) ||
            !envelope_fits(envelope + 48, data[pos + 226], data[pos + 234]))
            return "with an envelope of more than 12 points or above level 64";
        if (data[pos + 235] >= VIBRATO_TYPES)
            return "with vibrato type " + std::to_string(data[pos + 235]) + ", outside 0-3";
    }
    // The reader skips to the end of the header as declared, even backwards.
    if (declared > size - start)
        return "running past the end of the file";
    pos = start + declared;
    if ((size - pos) / SAMPLE_HEADER_SIZE < std::size_t(samples))
        return "with sample headers running past the end of the file";
    const std::size_t headers = pos;
    std::uint64_t sample_bytes = 0;
    for (int i = 0; i < samples; i++, pos += SAMPLE_HEADER_SIZE) {
        const std::uint32_t length = read_u32(data + pos);
        if (length > 0 && data[pos + 17] == ADPCM_MARK && !(data[pos + 14] & (SAMPLE_16BIT | SAMPLE_STEREO)))
            return compressed_samples("ADPCM");
        sample_bytes += length;
    }
    if (sample_bytes > size - pos)
        return "with samples longer than the rest of the file (" + std::to_string(sample_bytes) + " bytes declared, " +
               std::to_string(size - pos) + " present)";
    for (int i = 0; i < samples; i++) {
        const std::uint32_t length = read_u32(data + headers + i * SAMPLE_HEADER_SIZE);
        if (starts_ogg_stream(data + pos, length))
            return compressed_samples("Ogg Vorbis");
        pos += length;
    }
    return "";
}

}  // namespace

std::string check_xm_bytes(const unsigned char* data, std::size_t size)
{
    static const char SIGNATURE[] = "Extended Module: ";
    if (size < TITLE_SIZE || std::memcmp(data, SIGNATURE, 17) != 0 || data[37] != 0x1A)
        return "is not an XM module";
    const unsigned version = read_u16(data + 58);
    if (version != 0x0104)
        return "is XM version " + std::to_string(version >> 8) + "." + std::to_string(version & 255) +
               "; only 1.4 is read";
    if (size < TITLE_SIZE + HEADER_SIZE)
        return "ends inside its header";
    const int orders = static_cast<int>(read_u16(data + 64));
    const std::uint32_t header = read_u32(data + 60);
    if (header < HEADER_FIELDS + std::min<unsigned>(orders, MAX_ORDERS))
        return "has a header of " + std::to_string(header) + " bytes, too short for its " + std::to_string(orders) +
               " orders";
    if (header != HEADER_SIZE)
        return "has a header of " + std::to_string(header) + " bytes, not 276";
    const int channels = static_cast<int>(read_u16(data + 68));
    const int patterns = static_cast<int>(read_u16(data + 70));
    const int instruments = static_cast<int>(read_u16(data + 72));
    const int speed = static_cast<int>(read_u16(data + 76));
    const int bpm = static_cast<int>(read_u16(data + 78));
    if (orders < 1 || orders > MAX_ORDERS)
        return "has " + std::to_string(orders) + " orders, outside 1-256";
    if (channels < 1 || channels > MAX_CHANNELS)
        return "has " + std::to_string(channels) + " channels, outside 1-64";
    if (patterns > MAX_PATTERNS)
        return "has " + std::to_string(patterns) + " patterns, more than 256";
    if (instruments > MAX_INSTRUMENTS)
        return "has " + std::to_string(instruments) + " instruments, more than 128";
    if (speed > MAX_BYTE_VALUE)
        return "has speed " + std::to_string(speed) + ", more than 255";
    if (bpm < 1 || bpm > MAX_BYTE_VALUE)
        return "has BPM " + std::to_string(bpm) + ", outside 1-255";
    std::size_t pos = TITLE_SIZE + HEADER_SIZE;
    for (int i = 0; i < patterns; i++) {
        const std::string fault = check_pattern(data, size, pos, channels, instruments);
        if (!fault.empty())
            return "has pattern " + std::to_string(i) + " " + fault;
    }
    for (int i = 0; i < instruments; i++) {
        const std::string fault = check_instrument(data, size, pos);
        if (!fault.empty())
            return "has instrument " + std::to_string(i + 1) + " " + fault;
    }
    return "";
}

bool widen_xm_header(const unsigned char* data, std::size_t size, std::vector<unsigned char>& widened)
{
    if (size < TITLE_SIZE + 6)
        return false;
    const std::uint32_t header = read_u32(data + TITLE_SIZE);
    const unsigned orders = read_u16(data + TITLE_SIZE + 4);
    if (header >= HEADER_SIZE || header < HEADER_FIELDS + orders || size - TITLE_SIZE < header)
        return false;
    const unsigned char* rest = data + TITLE_SIZE + header;
    widened.assign(data, rest);
    widened.resize(TITLE_SIZE + HEADER_SIZE, 0);
    widened.insert(widened.end(), rest, data + size);
    widened[TITLE_SIZE] = HEADER_SIZE & 255;
    widened[TITLE_SIZE + 1] = HEADER_SIZE >> 8;
    return true;
}

int xm_restart_order(const unsigned char* data, std::size_t size)
{
    if (size < TITLE_SIZE + HEADER_FIELDS)
        return 0;
    const unsigned restart = read_u16(data + TITLE_SIZE + 6);
    return restart < read_u16(data + TITLE_SIZE + 4) ? static_cast<int>(restart) : 0;
}
