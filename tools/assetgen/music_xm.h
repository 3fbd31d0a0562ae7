// An extended tracker module (XM) in memory, and the writer that lays it out as the file's bytes.
#pragma once

// The writer is made of its put_u8, put_u16 and put_u32; tests use them to build modules with any field broken.
#include "formats/little_endian.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int XM_NOTE_OFF = 97;

struct XmCell {
    int note = 0;        // 1-96, XM_NOTE_OFF, or 0 for none
    int instrument = 0;  // 1-128, or 0 for none
    int volume = 0;      // volume column byte (0x10-0x50 sets 0-64), or 0 for none
    int effect = 0;
    int param = 0;
};

struct XmPattern {
    int rows = 0;
    std::vector<XmCell> cells;  // rows * channels, row by row
};

struct XmSample {
    std::string name;
    std::vector<int16_t> pcm;
    bool looped = false;  // the whole sample loops forward
    int volume = 64;
    int finetune = 0;       // -128..127, 1/128 semitone
    int relative_note = 0;  // semitones; with both at 0, note C4 plays the sample at 8363 Hz
};

struct XmEnvelopePoint {
    int tick = 0;
    int level = 0;  // 0-64
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;
    uint8_t keymap[96] = {};  // sample index for each note 1-96
    std::vector<XmEnvelopePoint> volume_envelope;  // empty: no envelope
    int sustain_point = -1;                        // index into volume_envelope, or -1
    int fadeout = 0;
    int vibrato_type = 0;
    int vibrato_sweep = 0;
    int vibrato_depth = 0;
    int vibrato_rate = 0;
};

struct XmModule {
    std::string name;
    int channels = 0;
    int speed = 6;    // ticks per row
    int tempo = 125;  // the module's BPM: ticks per second are tempo * 2 / 5
    int restart = 0;
    std::vector<int> order;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Lays out the module as XM version 1.04 bytes with linear frequencies and 16-bit samples.
std::vector<unsigned char> write_xm(const XmModule& module);
