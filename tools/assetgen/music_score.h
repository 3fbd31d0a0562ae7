// The background music's readable score: what it holds, and the parser that reads it from text.
#pragma once

#include <string>
#include <vector>

constexpr int SCORE_STEPS_PER_BAR = 16;  // one step is a sixteenth note and one tracker row
constexpr int SCORE_MAX_BARS = 16;       // per pattern, so a pattern has at most 256 rows
constexpr int SCORE_LOWEST_NOTE = 1;     // C0, in tracker note numbers
constexpr int SCORE_HIGHEST_NOTE = 96;   // B7

enum class ScoreWave { pulse, triangle, saw, kick, snare, hat };

struct ScoreInstrument {
    std::string name;
    ScoreWave wave = ScoreWave::pulse;
    int duty = 50;       // pulse: percent of the cycle spent high
    int volume = 48;     // 0-64
    int attack = 0;      // ticks from silence to full level
    int decay = 0;       // ticks from full level down to the sustain level
    int sustain = 64;    // 0-64, held until the note ends
    int release = 2;     // ticks from the sustain level to silence after the note ends
    int vibrato_depth = 0;
    int vibrato_rate = 0;
    int length_ms = 150; // drums: length of the hit
    int line = 0;
};

struct ScoreDrum {
    char letter = 0;
    int instrument = 0;  // index into MusicScore::instruments
    int volume = 64;
};

struct ScoreChannel {
    std::string name;
    int instrument = -1;  // index into MusicScore::instruments, or -1 for a drum channel
    int line = 0;
};

enum class ScoreStepKind { empty, rest, hold, note, hit };

// One sixteenth of one channel.
struct ScoreStep {
    ScoreStepKind kind = ScoreStepKind::empty;
    int note = 0;        // tracker note number 1-96 (note, hit)
    int arpeggio = 0;    // 0xXY: also play X and Y semitones higher, cycling every tick (note, hold)
    int instrument = 0;  // index into MusicScore::instruments (note, hit)
    int volume = -1;     // 0-64, or -1 for the instrument's own (hit)
};

struct ScorePattern {
    std::string name;
    int rows = 0;
    std::vector<std::vector<ScoreStep>> channels;  // one list of rows per channel
    int line = 0;
};

struct MusicScore {
    std::string title;
    int tempo = 0;  // beats (four steps) per minute
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreDrum> drums;
    std::vector<ScoreChannel> channels;
    std::vector<ScorePattern> patterns;
    std::vector<int> order;  // indices into patterns
    int restart = 0;         // position in order that the loop returns to
};

// Parses a score. On failure returns false and sets error to "FILE:LINE: what is wrong".
bool parse_score(const std::string& text, const std::string& file_name, MusicScore& score, std::string& error);

// Reads and parses a score file; errors as parse_score, or naming the file when it can't be read.
bool read_score_file(const std::string& path, MusicScore& score, std::string& error);
