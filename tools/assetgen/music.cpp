// The music generator: reads assets/music/bgmusic.txt and writes the game's tracker module, xm/bgmusic.xm.
#include "assetgen.h"
#include "music_score.h"
#include "music_synth.h"
#include "music_xm.h"

#include "formats/data_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Compiles a text score into an XM module in one pass and saves it. make_music parses the score,
// makes sure the output folder exists, then hands the score to compile_score and the resulting
// bytes to write_file. Each score step becomes one pattern cell through make_cell, while
// note_ranges scans the same steps so that each instrument is synthesised for the notes it plays.
// Instruments keep the score's order throughout, because cells refer to them by position.
constexpr int TICKS_PER_ROW = 6;  // with four rows a beat, the module's BPM is the score's tempo

struct NoteRange {
    // The range starts inverted, so the first note seen sets both ends. An instrument that is
    // never played keeps 96 and 1, and those values go to synthesise_instrument as they are.
    int lowest = 96;
    int highest = 1;
    int arpeggio_reach = 0;
};

// Which notes each instrument plays, so its samples cover exactly those octaves.
std::vector<NoteRange> note_ranges(const MusicScore& score)
{
    std::vector<NoteRange> ranges(score.instruments.size());
    for (const ScorePattern& pattern : score.patterns)
        for (const std::vector<ScoreStep>& steps : pattern.channels)
            for (const ScoreStep& step : steps)
                if (step.kind == ScoreStepKind::note || step.kind == ScoreStepKind::hit) {
                    NoteRange& range = ranges[step.instrument];
                    range.lowest = std::min(range.lowest, step.note);
                    range.highest = std::max(range.highest, step.note);
                    // An arpeggio packs two semitone offsets into one byte, one per nibble: 0x47
                    // gives 4 and 7, so the reach is 7.
                    int reach = std::max(step.arpeggio >> 4, step.arpeggio & 15);
                    range.arpeggio_reach = std::max(range.arpeggio_reach, reach);
                }
    return ranges;
}

// One row of one channel. A silence right after a sounding note, or at the top of a pattern
// (where what came before depends on the order), releases the channel's note.
XmCell make_cell(const std::vector<ScoreStep>& steps, int row, const MusicScore& score)
{
    const ScoreStep& step = steps[row];
    XmCell cell;
    switch (step.kind) {
    case ScoreStepKind::note:
        cell.note = step.note;
        // XM counts instruments from 1, and 0 in a cell means no instrument.
        cell.instrument = step.instrument + 1;
        cell.param = step.arpeggio;
        break;
    case ScoreStepKind::hold:
        // No note is written, so the old one sounds on; the arpeggio is repeated because an XM
        // effect acts only on its own row.
        cell.param = step.arpeggio;
        break;
    case ScoreStepKind::hit: {
        // The step's volume is scaled by the instrument's, out of 64 and rounded down: 48 with 32
        // gives 24, stored below as 0x28, since volume column values from 0x10 set volumes from 0.
        int volume = step.volume * score.instruments[step.instrument].volume / 64;
        cell.note = step.note;
        cell.instrument = step.instrument + 1;
        cell.volume = 0x10 + volume;
        break;
    }
    case ScoreStepKind::rest:
        // Testing row 0 first also keeps row - 1 in range. A rest after a hit writes nothing, so
        // the hit rings out.
        if (row == 0 || steps[row - 1].kind == ScoreStepKind::note || steps[row - 1].kind == ScoreStepKind::hold)
            cell.note = XM_NOTE_OFF;
        break;
    case ScoreStepKind::empty:
        break;
    }
    return cell;
}

XmModule compile_score(const MusicScore& score)
{
    XmModule module;
    module.name = score.title;
    module.channels = static_cast<int>(score.channels.size());
    module.speed = TICKS_PER_ROW;
    module.tempo = score.tempo;
    module.restart = score.restart;
    module.order = score.order;
    for (const ScorePattern& pattern : score.patterns) {
        XmPattern xm_pattern;
        xm_pattern.rows = pattern.rows;
        // Cells go row by row, with all channels of a row side by side, so the row loop must stay
        // outermost.
        for (int row = 0; row < pattern.rows; ++row)
            for (const std::vector<ScoreStep>& steps : pattern.channels)
                xm_pattern.cells.push_back(make_cell(steps, row, score));
        module.patterns.push_back(xm_pattern);
    }
    std::vector<NoteRange> ranges = note_ranges(score);
    for (size_t i = 0; i < score.instruments.size(); ++i)
        module.instruments.push_back(synthesise_instrument(score.instruments[i], ranges[i].lowest,
                                                           ranges[i].highest, ranges[i].arpeggio_reach));
    return module;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors from flushing buffered data.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "assetgen: failed writing %s\n", path.c_str());
    return ok;
}

}  // namespace

bool make_music(const std::string& assets_dir, const std::string& out_dir)
{
    MusicScore score;
    std::string error;
    if (!read_score_file(assets_dir + "/music/bgmusic.txt", score, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return false;
    }
    std::string xm_dir = out_dir + "/xm";
    std::error_code failure;
    std::filesystem::create_directories(xm_dir, failure);
    if (failure) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", xm_dir.c_str(), failure.message().c_str());
        return false;
    }
    return write_file(out_dir + "/" + MUSIC_PATH, write_xm(compile_score(score)));
}
