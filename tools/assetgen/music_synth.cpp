// The instrument synthesiser: band-limited pulse, triangle and saw cycles, and sine and noise drums.
#include "music_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double C4_HZ = 261.6255653;  // the pitch every instrument plays at note C4
constexpr double XM_C4_RATE = 8363.0;  // the rate a sample plays at for note C4, untransposed
constexpr int CYCLE_LENGTH = 256;      // samples in one looped cycle of a pitched wave
constexpr int NAIVE_LENGTH = 4096;     // resolution of the ideal wave the partials are measured from
constexpr double BAND_LIMIT_HZ = 9500.0;  // below half of the game's 22000 Hz output
constexpr double DRUM_RATE = 22050.0;
constexpr double PEAK = 0.9 * 32767.0;
constexpr int NOTE_C4 = 49;

// Sets relative note and finetune so that note C4 plays the sample at rate_at_c4 samples per second.
void tune(XmSample& sample, double rate_at_c4)
{
    double semitones = 12.0 * std::log2(rate_at_c4 / XM_C4_RATE);
    int whole = static_cast<int>(std::floor(semitones));
    int fine = static_cast<int>(std::lround((semitones - whole) * 128.0));
    if (fine >= 128) {
        ++whole;
        fine -= 128;
    }
    sample.relative_note = whole;
    sample.finetune = fine;
}

double note_hz(double note)
{
    return C4_HZ * std::pow(2.0, (note - NOTE_C4) / 12.0);
}

// The ideal, unlimited wave at phase 0..1.
double naive_wave(const ScoreInstrument& def, double phase)
{
    switch (def.wave) {
    case ScoreWave::pulse:
        return phase < def.duty / 100.0 ? 1.0 : -1.0;
    case ScoreWave::triangle:
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case ScoreWave::saw:
        return 1.0 - 2.0 * phase;
    default:
        return 0.0;
    }
}

// One cycle holding only the wave's first partials, softened by Lanczos sigma factors against ringing,
// and turned to start where it rises through zero so notes begin without a click.
std::vector<double> band_limited_cycle(const ScoreInstrument& def, int partials)
{
    std::vector<double> naive(NAIVE_LENGTH);
    for (int i = 0; i < NAIVE_LENGTH; ++i)
        naive[i] = naive_wave(def, (i + 0.5) / NAIVE_LENGTH);
    std::vector<double> cycle(CYCLE_LENGTH, 0.0);
    for (int k = 1; k <= partials; ++k) {
        double cosine = 0.0;
        double sine = 0.0;
        for (int i = 0; i < NAIVE_LENGTH; ++i) {
            double angle = 2.0 * PI * k * (i + 0.5) / NAIVE_LENGTH;
            cosine += naive[i] * std::cos(angle);
            sine += naive[i] * std::sin(angle);
        }
        double x = PI * k / (partials + 1);
        double sigma = std::sin(x) / x;
        double scale = sigma * 2.0 / NAIVE_LENGTH;
        for (int j = 0; j < CYCLE_LENGTH; ++j) {
            double angle = 2.0 * PI * k * j / CYCLE_LENGTH;
            cycle[j] += scale * (cosine * std::cos(angle) + sine * std::sin(angle));
        }
    }
    for (int j = 0; j < CYCLE_LENGTH; ++j) {
        double before = cycle[(j + CYCLE_LENGTH - 1) % CYCLE_LENGTH];
        if (before < 0.0 && cycle[j] >= 0.0) {
            std::rotate(cycle.begin(), cycle.begin() + j, cycle.end());
            break;
        }
    }
    return cycle;
}

// A repeatable white noise source in -1..1.
double next_noise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<double>((state >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

std::vector<double> drum_hit(const ScoreInstrument& def)
{
    int length = static_cast<int>(DRUM_RATE * def.length_ms / 1000.0);
    double seconds = def.length_ms / 1000.0;
    std::vector<double> hit(length);
    uint32_t noise_state = 0x5EED1234u;
    double phase = 0.0;
    double previous_noise = 0.0;
    double previous_high = 0.0;
    for (int i = 0; i < length; ++i) {
        double t = i / DRUM_RATE;
        double noise = next_noise(noise_state);
        double high = noise - previous_noise;  // first difference: tilts the noise towards the top
        double value = 0.0;
        switch (def.wave) {
        case ScoreWave::kick: {
            double hz = 52.0 + 110.0 * std::exp(-t / 0.025);
            phase += 2.0 * PI * hz / DRUM_RATE;
            value = std::sin(phase) * std::exp(-t / (seconds * 0.4)) + 0.25 * noise * std::exp(-t / 0.002);
            break;
        }
        case ScoreWave::snare:
            value = 0.55 * std::sin(2.0 * PI * 185.0 * t) * std::exp(-t / 0.035) +
                    0.7 * (0.6 * noise + 0.4 * high) * std::exp(-t / (seconds * 0.3));
            break;
        case ScoreWave::hat:
            value = (high - previous_high) * std::exp(-t / (seconds * 0.25));
            break;
        default:
            break;
        }
        previous_noise = noise;
        previous_high = high;
        hit[i] = value;
    }
    int fade = std::min(length, static_cast<int>(DRUM_RATE * 0.004));
    for (int i = 0; i < fade; ++i)
        hit[length - 1 - i] *= static_cast<double>(i) / fade;
    return hit;
}

std::vector<int16_t> to_pcm(const std::vector<double>& wave, double scale)
{
    std::vector<int16_t> pcm(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i] * scale, -32767.0, 32767.0)));
    return pcm;
}

double peak_of(const std::vector<double>& wave)
{
    double peak = 1e-9;
    for (double value : wave)
        peak = std::max(peak, std::fabs(value));
    return peak;
}

// Attack from silence, decay to the sustain level, held there until the note ends, then released.
void make_envelope(const ScoreInstrument& def, XmInstrument& instrument)
{
    std::vector<XmEnvelopePoint>& points = instrument.volume_envelope;
    if (def.attack > 0)
        points.push_back({0, 0});
    points.push_back({def.attack, def.decay > 0 ? 64 : def.sustain});
    if (def.decay > 0)
        points.push_back({def.attack + def.decay, def.sustain});
    instrument.sustain_point = static_cast<int>(points.size()) - 1;
    points.push_back({points.back().tick + std::max(def.release, 1), 0});
}

}  // namespace

XmInstrument synthesise_instrument(const ScoreInstrument& def, int lowest_note, int highest_note, int arpeggio_reach)
{
    XmInstrument instrument;
    instrument.name = def.name;

    if (def.wave == ScoreWave::kick || def.wave == ScoreWave::snare || def.wave == ScoreWave::hat) {
        std::vector<double> hit = drum_hit(def);
        XmSample sample;
        sample.name = def.name;
        sample.pcm = to_pcm(hit, PEAK / peak_of(hit));
        sample.volume = def.volume;
        tune(sample, DRUM_RATE);
        instrument.samples.push_back(sample);
        return instrument;
    }

    int low_octave = (std::clamp(lowest_note, 1, 96) - 1) / 12;
    int high_octave = std::max(low_octave, (std::clamp(highest_note, 1, 96) - 1) / 12);
    std::vector<std::vector<double>> cycles;
    double peak = 1e-9;
    for (int octave = low_octave; octave <= high_octave; ++octave) {
        double top_hz = note_hz(octave * 12 + 12 + arpeggio_reach);
        int partials = std::clamp(static_cast<int>(BAND_LIMIT_HZ / top_hz), 1, CYCLE_LENGTH / 4);
        cycles.push_back(band_limited_cycle(def, partials));
        peak = std::max(peak, peak_of(cycles.back()));
    }
    for (size_t i = 0; i < cycles.size(); ++i) {
        XmSample sample;
        sample.name = def.name + " octave " + std::to_string(low_octave + static_cast<int>(i));
        sample.pcm = to_pcm(cycles[i], PEAK / peak);
        sample.looped = true;
        sample.volume = def.volume;
        tune(sample, C4_HZ * CYCLE_LENGTH);
        instrument.samples.push_back(sample);
    }
    for (int note = 0; note < 96; ++note)
        instrument.keymap[note] = static_cast<uint8_t>(std::clamp(note / 12, low_octave, high_octave) - low_octave);

    make_envelope(def, instrument);
    if (def.vibrato_depth > 0) {
        instrument.vibrato_sweep = 32;
        instrument.vibrato_depth = def.vibrato_depth;
        instrument.vibrato_rate = def.vibrato_rate;
    }
    return instrument;
}
