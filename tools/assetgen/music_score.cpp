// The score parser: reads the text format described in assets/music/README.md into a MusicScore.
#include "music_score.h"

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace {

// Reads a score line by line into a MusicScore and stops at the first error. parse_score hands
// each line to parse_line, which takes a line starting with a channel name as bars for the open
// pattern and any other as a keyword line, which first closes that pattern through finish_pattern.
// Instruments, drums and channels are looked up as they are named, so they must be declared before
// use; finish_score resolves the order and restart names once all patterns are known. One Parser
// carries the score, the position and the error message through all of this.
struct Parser {
    std::string file_name;
    // Counts from 1 once reading starts, which leaves 0 free to mean "none" in voice_lines.
    int line = 0;
    std::string error;
    MusicScore score;
    int pattern = -1;              // the pattern whose voice lines are being read, or -1
    std::vector<int> voice_lines;  // per channel: the last line that added bars to that pattern, or 0
    // Kept as names because an 'order' line may come before the patterns it lists.
    std::vector<std::string> order_names;
    int order_line = 0;
    // Empty when the score has no 'restart' line; the song then restarts at the first order entry.
    std::string restart_name;
    int restart_line = 0;
};

// Records the message as "file:line: message" and returns false, so that a caller can report and
// give up in one return statement.
bool fail(Parser& parser, const std::string& message)
{
    parser.error = parser.file_name + ":" + std::to_string(parser.line) + ": " + message;
    return false;
}

// Blames an earlier line, for faults that only show later. Overwriting the current line number
// does no harm, since parsing ends with the first failure.
bool fail_at(Parser& parser, int line, const std::string& message)
{
    parser.line = line;
    return fail(parser, message);
}

// A '#' starts a comment at the beginning of a line or after a space; elsewhere it is a sharp.
std::string strip_comment(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1]))))
            return text.substr(0, i);
    return text;
}

// Any run of whitespace separates words, including the '\r' that a CRLF file leaves at the end of
// a line. Blank text gives an empty list.
std::vector<std::string> split_words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Strips '\r' as well as blanks, because the file is read in binary mode. Text with nothing else
// in it becomes an empty string.
std::string trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts digits with an optional leading '-', and leaves value alone on failure. The limit of six
// characters keeps std::stoi from overflowing: the extremes are 999999 and -99999.
bool parse_int(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 6)
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    value = std::stoi(text);
    return true;
}

// Parses before comparing, so value is never tested unless it was just read. The message quotes
// the text as written, which also covers input that isn't a number.
bool parse_ranged(Parser& parser, const std::string& what, const std::string& text, int low, int high, int& value)
{
    if (!parse_int(text, value) || value < low || value > high)
        return fail(parser, what + " must be a whole number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not '" + text + "'");
    return true;
}

// Returns the index that drums, channels and steps store, or -1 if there is no such instrument.
// Names are case-sensitive and unique, since parse_instrument refuses duplicates.
int find_instrument(const MusicScore& score, const std::string& name)
{
    for (size_t i = 0; i < score.instruments.size(); ++i)
        if (score.instruments[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Also decides in parse_line whether a line holds bars: -1 there means that the first word must be
// a keyword.
int find_channel(const MusicScore& score, const std::string& name)
{
    for (size_t i = 0; i < score.channels.size(); ++i)
        if (score.channels[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Returns -1 for an unknown name. Only patterns declared so far are found, which is why 'from'
// can't refer forward.
int find_pattern(const MusicScore& score, const std::string& name)
{
    for (size_t i = 0; i < score.patterns.size(); ++i)
        if (score.patterns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Separates the two kinds of instrument: parse_drum accepts only these waves, and parse_channel
// refuses them for a melodic channel.
bool is_drum_wave(ScoreWave wave)
{
    return wave == ScoreWave::kick || wave == ScoreWave::snare || wave == ScoreWave::hat;
}

bool parse_wave(const std::string& text, ScoreWave& wave)
{
    static const struct {
        const char* name;
        ScoreWave wave;
    } waves[] = {{"pulse", ScoreWave::pulse}, {"triangle", ScoreWave::triangle}, {"saw", ScoreWave::saw},
                 {"kick", ScoreWave::kick},   {"snare", ScoreWave::snare},       {"hat", ScoreWave::hat}};
    for (const auto& entry : waves)
        if (text == entry.name) {
            wave = entry.wave;
            return true;
        }
    return false;
}

// Reads a note name such as C4, F#5 or Bb3 into a tracker note number.
bool parse_note_name(const std::string& text, int& note)
{
    // Semitones above C, because octaves change at C; A and B therefore have the largest values.
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text.size() > 3 || text[0] < 'A' || text[0] > 'G')
        return false;
    int semitone = semitones[text[0] - 'A'];
    size_t pos = 1;
    if (text[pos] == '#' || text[pos] == 'b') {
        // An accidental may cross into the next octave: Cb4 gives 48 - 1 + 1 = 48, the same number
        // as B3.
        semitone += text[pos] == '#' ? 1 : -1;
        ++pos;
    }
    // Exactly one character, the octave digit, must be left. "F#" fails on the length, and so does
    // "C42".
    if (pos + 1 != text.size() || text[pos] < '0' || text[pos] > '7')
        return false;
    // Notes count from 1 at C0, so C4 is 4 * 12 + 0 + 1 = 49 and F#5 is 5 * 12 + 6 + 1 = 67.
    note = (text[pos] - '0') * 12 + semitone + 1;
    // The final range test is still needed after the octave check: Cb0 comes to 0 and B#7 to 97,
    // both outside C0 to B7.
    return note >= SCORE_LOWEST_NOTE && note <= SCORE_HIGHEST_NOTE;
}

// Takes either case, so 'c' and 'C' are both 12. Returns -1 for anything that isn't a hex digit.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// previous holds the channel's steps so far in this pattern, including those from earlier voice
// lines, so a '.' can hold a note across a bar line or onto the next line.
bool parse_melodic_step(Parser& parser, const std::string& token, const ScoreChannel& channel,
                        const std::vector<ScoreStep>& previous, ScoreStep& step)
{
    if (token == "-") {
        step.kind = ScoreStepKind::rest;
        return true;
    }
    if (token == ".") {
        if (previous.empty())
            return fail(parser, "channel '" + channel.name +
                                    "' begins the pattern with '.': start it with a note or '-'");
        const ScoreStep& last = previous.back();
        if (last.kind == ScoreStepKind::note || last.kind == ScoreStepKind::hold) {
            // Copies the note, instrument and arpeggio along with the step, so "C4:47 . ." yields
            // two holds that both carry 0x47. A later '.' can then copy from a hold just as well
            // as from the note.
            step = last;
            step.kind = ScoreStepKind::hold;
        } else {
            // After a silence there is nothing to hold, so the channel simply stays quiet.
            step.kind = ScoreStepKind::empty;
        }
        return true;
    }
    std::string name = token;
    int arpeggio = 0;
    size_t colon = token.find(':');
    if (colon != std::string::npos) {
        name = token.substr(0, colon);
        std::string digits = token.substr(colon + 1);
        // The length is tested first so that both digits exist. "00" is refused because an
        // arpeggio of 0 means there is none.
        if (digits.size() != 2 || hex_digit(digits[0]) < 0 || hex_digit(digits[1]) < 0 || digits == "00")
            return fail(parser, "'" + token + "': an arpeggio is two hex digits after ':', as in C4:47");
        // Packs the digits one per nibble: "47" becomes 4 * 16 + 7 = 71, or 0x47. note_ranges
        // splits it the same way.
        arpeggio = hex_digit(digits[0]) * 16 + hex_digit(digits[1]);
    }
    int note = 0;
    if (!parse_note_name(name, note))
        return fail(parser, "'" + token + "' is not a note from C0 to B7 (write e.g. C4, F#5, Bb3, "
                                          "'.' to hold or '-' for silence)");
    step.kind = ScoreStepKind::note;
    step.note = note;
    step.arpeggio = arpeggio;
    step.instrument = channel.instrument;
    return true;
}

// The instrument and volume come from the 'drum' line; the channel serves only for the error
// message. '-' and '.' mean the same here, as drums are not held, and both leave step as it was
// passed in.
bool parse_drum_step(Parser& parser, const std::string& token, const ScoreChannel& channel, ScoreStep& step)
{
    if (token == "-" || token == ".")
        return true;
    for (const ScoreDrum& drum : parser.score.drums)
        if (token.size() == 1 && token[0] == drum.letter) {
            step.kind = ScoreStepKind::hit;
            step.note = 49;  // C4: drums are sampled to sound right there
            step.instrument = drum.instrument;
            step.volume = drum.volume;
            return true;
        }
    return fail(parser, "'" + token + "' is not a drum of channel '" + channel.name +
                            "' (declare it with a 'drum' line, or use '.' for nothing)");
}

// Adds the bars written on one voice line ("name | step step ... | ... |") to the current pattern.
bool parse_voice_line(Parser& parser, int channel_index, const std::string& bars_text)
{
    const ScoreChannel& channel = parser.score.channels[channel_index];
    ScorePattern& pattern = parser.score.patterns[parser.pattern];
    std::vector<ScoreStep>& steps = pattern.channels[channel_index];
    // Only the channel's first voice line in a pattern clears it; further lines append, so a long
    // part can be spread over several lines.
    if (parser.voice_lines[channel_index] == 0)
        steps.clear();  // replaces what the pattern copied from another

    std::vector<std::string> bars;
    std::string current;
    // The added '|' closes the last bar, so the bar line at the end of the text is optional.
    for (char c : bars_text + "|") {
        if (c == '|') {
            bars.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // Bar lines at either end leave empty pieces: "| a | b |" splits into "", "a", "b" and "".
    // Only the ends are dropped, so an empty bar in the middle stays and is reported as having 0
    // steps.
    while (!bars.empty() && bars.front().empty())
        bars.erase(bars.begin());
    while (!bars.empty() && bars.back().empty())
        bars.pop_back();
    if (bars.empty())
        return fail(parser, "channel '" + channel.name + "' has no bars on this line; write them as | step ... |");

    for (size_t bar = 0; bar < bars.size(); ++bar) {
        std::vector<std::string> tokens = split_words(bars[bar]);
        if (tokens.size() != SCORE_STEPS_PER_BAR)
            return fail(parser, "bar " + std::to_string(bar + 1) + " of channel '" + channel.name + "' has " +
                                    std::to_string(tokens.size()) + " steps; every bar needs " +
                                    std::to_string(SCORE_STEPS_PER_BAR));
        for (const std::string& token : tokens) {
            ScoreStep step;
            // A negative instrument marks a 'drums' channel.
            bool ok = channel.instrument < 0 ? parse_drum_step(parser, token, channel, step)
                                             : parse_melodic_step(parser, token, channel, steps, step);
            if (!ok)
                return false;
            // Appended at once, so that the next token's '.' sees this step as the previous one.
            steps.push_back(step);
        }
    }
    // Counts the steps from all of the channel's lines in this pattern, not just this one.
    if (steps.size() > static_cast<size_t>(SCORE_MAX_BARS * SCORE_STEPS_PER_BAR))
        return fail(parser, "pattern '" + pattern.name + "' is longer than " + std::to_string(SCORE_MAX_BARS) +
                                " bars in channel '" + channel.name + "'");
    // Marks the channel as written, so its next line appends, and gives finish_pattern a line to
    // blame if the lengths differ.
    parser.voice_lines[channel_index] = parser.line;
    return true;
}

// Checks the pattern being read, once its last voice line is in, and pads its silent channels.
bool finish_pattern(Parser& parser)
{
    // Every keyword line calls this, so having no open pattern is normal and succeeds.
    if (parser.pattern < 0)
        return true;
    ScorePattern& pattern = parser.score.patterns[parser.pattern];
    // Closes the pattern, so channel lines after this are refused until another 'pattern' line.
    parser.pattern = -1;
    size_t rows = 0;
    int longest = -1;
    for (size_t c = 0; c < pattern.channels.size(); ++c)
        if (pattern.channels[c].size() > rows) {
            rows = pattern.channels[c].size();
            longest = static_cast<int>(c);
        }
    // Copied steps count too, so 'pattern B from A' passes without any voice lines of its own.
    if (rows == 0)
        return fail_at(parser, pattern.line, "pattern '" + pattern.name + "' has no voice lines");
    for (size_t c = 0; c < pattern.channels.size(); ++c) {
        std::vector<ScoreStep>& steps = pattern.channels[c];
        if (steps.empty()) {
            ScoreStep silence;
            // A silent melodic channel opens with a rest, which make_cell turns into a note-off,
            // so a note left over from the preceding pattern in the order doesn't ring on. A drum
            // channel gets no such release.
            silence.kind = parser.score.channels[c].instrument < 0 ? ScoreStepKind::empty : ScoreStepKind::rest;
            steps.push_back(silence);
            steps.resize(rows, ScoreStep{});
        } else if (steps.size() != rows) {
            // Typical after 'from': if A has 2 bars and B rewrites one channel with 4, the copied
            // channels are too short. These have no voice line of their own, so the 'pattern' line
            // is blamed.
            return fail_at(parser, parser.voice_lines[c] ? parser.voice_lines[c] : pattern.line,
                           "pattern '" + pattern.name + "': channel '" + parser.score.channels[c].name + "' is " +
                               std::to_string(steps.size()) + " steps long but channel '" +
                               parser.score.channels[longest].name + "' is " + std::to_string(rows));
        }
    }
    pattern.rows = static_cast<int>(rows);
    return true;
}

// Settings may come in any order, and a repeated key takes its last value. The instrument joins
// the score only once every setting has been accepted, so no lookup finds a half-read one.
bool parse_instrument(Parser& parser, const std::vector<std::string>& words)
{
    if (words.size() < 3)
        return fail(parser, "write 'instrument NAME WAVE key=value ...'");
    if (find_instrument(parser.score, words[1]) >= 0)
        return fail(parser, "instrument '" + words[1] + "' is declared twice");
    if (parser.score.instruments.size() >= 128)
        return fail(parser, "too many instruments; at most 128");
    ScoreInstrument instrument;
    instrument.name = words[1];
    instrument.line = parser.line;
    if (!parse_wave(words[2], instrument.wave))
        return fail(parser, "unknown wave '" + words[2] + "'; use pulse, triangle, saw, kick, snare or hat");
    for (size_t i = 3; i < words.size(); ++i) {
        // Words were split at whitespace, so "volume = 48" arrives as three words and is refused.
        // A missing value, as in "volume=", fails in parse_int.
        size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            return fail(parser, "'" + words[i] + "' should be key=value");
        std::string key = words[i].substr(0, equals);
        std::string value = words[i].substr(equals + 1);
        bool ok = true;
        if (key == "duty")
            ok = parse_ranged(parser, key, value, 1, 99, instrument.duty);
        else if (key == "volume")
            ok = parse_ranged(parser, key, value, 0, 64, instrument.volume);
        else if (key == "attack")
            ok = parse_ranged(parser, key, value, 0, 200, instrument.attack);
        else if (key == "decay")
            ok = parse_ranged(parser, key, value, 0, 200, instrument.decay);
        else if (key == "sustain")
            ok = parse_ranged(parser, key, value, 0, 64, instrument.sustain);
        else if (key == "release")
            ok = parse_ranged(parser, key, value, 0, 200, instrument.release);
        else if (key == "length")
            ok = parse_ranged(parser, key, value, 10, 2000, instrument.length_ms);
        else if (key == "vibrato") {
            size_t comma = value.find(',');
            if (comma == std::string::npos)
                return fail(parser, "write vibrato=DEPTH,SPEED, e.g. vibrato=3,24");
            // "3,24" gives depth 3 and rate 24. The && stops at a bad depth, so its message isn't
            // overwritten by one about the speed.
            ok = parse_ranged(parser, "vibrato depth", value.substr(0, comma), 0, 15, instrument.vibrato_depth) &&
                 parse_ranged(parser, "vibrato speed", value.substr(comma + 1), 0, 63, instrument.vibrato_rate);
        } else
            return fail(parser, "unknown instrument setting '" + key +
                                    "'; use duty, volume, attack, decay, sustain, release, vibrato or length");
        if (!ok)
            return false;
    }
    parser.score.instruments.push_back(instrument);
    return true;
}

bool parse_drum(Parser& parser, const std::vector<std::string>& words)
{
    // The length check guards words[1][0]. Requiring a letter keeps '-', '.', '|' and '#' free for
    // their meanings in voice lines.
    if (words.size() != 4 || words[1].size() != 1 || !std::isalpha(static_cast<unsigned char>(words[1][0])))
        return fail(parser, "write 'drum LETTER INSTRUMENT VOLUME', e.g. 'drum K kick 60'");
    ScoreDrum drum;
    drum.letter = words[1][0];
    // Letters are case-sensitive, so 'K' and 'k' can play one instrument at two volumes.
    for (const ScoreDrum& other : parser.score.drums)
        if (other.letter == drum.letter)
            return fail(parser, "drum '" + words[1] + "' is declared twice");
    drum.instrument = find_instrument(parser.score, words[2]);
    if (drum.instrument < 0)
        return fail(parser, "unknown instrument '" + words[2] + "' (declare instruments before drums)");
    if (!is_drum_wave(parser.score.instruments[drum.instrument].wave))
        return fail(parser, "instrument '" + words[2] + "' is not a drum (kick, snare or hat)");
    if (!parse_ranged(parser, "drum volume", words[3], 0, 64, drum.volume))
        return false;
    parser.score.drums.push_back(drum);
    return true;
}

bool parse_channel(Parser& parser, const std::vector<std::string>& words)
{
    if (words.size() != 3)
        return fail(parser, "write 'channel NAME INSTRUMENT' or 'channel NAME drums'");
    if (find_channel(parser.score, words[1]) >= 0)
        return fail(parser, "channel '" + words[1] + "' is declared twice");
    // parse_line looks for channel names before keywords, so a channel called 'order' would hide
    // the 'order' line.
    for (const char* keyword : {"title", "tempo", "instrument", "drum", "channel", "pattern", "order", "restart"})
        if (words[1] == keyword)
            return fail(parser, "a channel can't be called '" + words[1] + "', which is a keyword");
    if (parser.score.channels.size() >= 32)
        return fail(parser, "too many channels; at most 32");
    // A pattern gets one step list per channel when it is declared. A channel added later would
    // have no list in the earlier patterns, and indexing by channel would run past their end.
    if (!parser.score.patterns.empty())
        return fail(parser, "declare every channel before the first pattern");
    ScoreChannel channel;
    channel.name = words[1];
    channel.line = parser.line;
    // For 'drums' the instrument keeps its initial value, which the parser reads as a drum channel
    // when negative.
    if (words[2] != "drums") {
        channel.instrument = find_instrument(parser.score, words[2]);
        if (channel.instrument < 0)
            return fail(parser, "unknown instrument '" + words[2] + "' (declare instruments before channels)");
        if (is_drum_wave(parser.score.instruments[channel.instrument].wave))
            return fail(parser, "instrument '" + words[2] + "' is a drum; play it from a 'drums' channel");
    }
    parser.score.channels.push_back(channel);
    return true;
}

bool parse_line(Parser& parser, const std::string& raw)
{
    std::string text = strip_comment(raw);
    std::vector<std::string> words = split_words(text);
    // Blank and comment lines are skipped before the pattern is closed, so they may stand between
    // its voice lines.
    if (words.empty())
        return true;
    const std::string& keyword = words[0];

    int channel = find_channel(parser.score, keyword);
    // Passes on the text after the channel name unsplit, since parse_voice_line has to find the
    // bar lines itself.
    if (channel >= 0 && parser.pattern >= 0)
        return parse_voice_line(parser, channel, text.substr(text.find(keyword) + keyword.size()));
    if (channel >= 0)
        return fail(parser, "bars of channel '" + keyword + "' must follow a 'pattern NAME' line");
    // Must run before the keyword is handled: the checks need the old pattern's voice_lines, which
    // a new 'pattern' line resets.
    if (!finish_pattern(parser))
        return false;

    if (keyword == "title") {
        // Takes the rest of the line, so a title may contain spaces. Comments are already gone:
        // "Song #1" becomes "Song", while "Song in C#" stays whole.
        parser.score.title = trim(text.substr(text.find(keyword) + keyword.size()));
        return true;
    }
    if (keyword == "tempo") {
        if (words.size() != 2)
            return fail(parser, "write 'tempo BEATS_PER_MINUTE'");
        // The lower limit of 32 means that 0 can't be a written tempo, so finish_score can use it
        // to detect a missing line.
        return parse_ranged(parser, "tempo", words[1], 32, 255, parser.score.tempo);
    }
    if (keyword == "instrument")
        return parse_instrument(parser, words);
    if (keyword == "drum")
        return parse_drum(parser, words);
    if (keyword == "channel")
        return parse_channel(parser, words);
    if (keyword == "pattern") {
        if (words.size() != 2 && !(words.size() == 4 && words[2] == "from"))
            return fail(parser, "write 'pattern NAME' or 'pattern NAME from OTHER'");
        if (find_pattern(parser.score, words[1]) >= 0)
            return fail(parser, "pattern '" + words[1] + "' is declared twice");
        if (parser.score.channels.empty())
            return fail(parser, "declare the channels before the first pattern");
        if (parser.score.patterns.size() >= 256)
            return fail(parser, "too many patterns; at most 256");
        ScorePattern pattern;
        pattern.name = words[1];
        pattern.line = parser.line;
        pattern.channels.resize(parser.score.channels.size());
        if (words.size() == 4) {
            // Looked up before the new pattern is added, so a pattern can't copy itself.
            int base = find_pattern(parser.score, words[3]);
            if (base < 0)
                return fail(parser, "unknown pattern '" + words[3] + "' (a pattern can only copy an earlier one)");
            // The base has already been through finish_pattern, so its channels have equal lengths
            // and its silent ones are filled. This is a copy, and rewriting a channel leaves the
            // base unchanged.
            pattern.channels = parser.score.patterns[base].channels;
        }
        parser.score.patterns.push_back(pattern);
        parser.pattern = static_cast<int>(parser.score.patterns.size()) - 1;
        // No channel has been written yet, so the first voice line of each replaces whatever was
        // copied.
        parser.voice_lines.assign(parser.score.channels.size(), 0);
        return true;
    }
    if (keyword == "order") {
        // The keyword counts as a word, so 257 words are 256 patterns.
        if (words.size() < 2 || words.size() > 257)
            return fail(parser, "write 'order PATTERN PATTERN ...' with 1 to 256 patterns");
        // A later 'order' line replaces an earlier one instead of extending it.
        parser.order_names.assign(words.begin() + 1, words.end());
        parser.order_line = parser.line;
        return true;
    }
    if (keyword == "restart") {
        if (words.size() != 2)
            return fail(parser, "write 'restart PATTERN'");
        parser.restart_name = words[1];
        parser.restart_line = parser.line;
        return true;
    }
    return fail(parser, "'" + keyword + "' is neither a keyword nor a declared channel");
}

// Checks what can only be checked once the whole score is read.
bool finish_score(Parser& parser)
{
    // The last pattern may have no keyword line after it to close it.
    if (!finish_pattern(parser))
        return false;
    MusicScore& score = parser.score;
    if (score.tempo == 0)
        return fail(parser, "the score has no 'tempo' line");
    if (score.channels.empty())
        return fail(parser, "the score declares no channels");
    if (parser.order_names.empty())
        return fail(parser, "the score has no 'order' line");
    for (const std::string& name : parser.order_names) {
        int pattern = find_pattern(score, name);
        if (pattern < 0)
            return fail_at(parser, parser.order_line, "the order names an unknown pattern '" + name + "'");
        // A pattern may appear in the order more than once; each mention adds its index again.
        score.order.push_back(pattern);
    }
    score.restart = 0;
    if (!parser.restart_name.empty()) {
        int pattern = find_pattern(score, parser.restart_name);
        // The restart is a position in the order, not a pattern index. With order A B C B and
        // 'restart B' the loop stops at position 1, the first match. An unknown name looks up as
        // -1, which matches no entry and ends in the same error.
        score.restart = -1;
        for (size_t i = 0; i < score.order.size() && score.restart < 0; ++i)
            if (score.order[i] == pattern)
                score.restart = static_cast<int>(i);
        if (score.restart < 0)
            return fail_at(parser, parser.restart_line,
                           "restart pattern '" + parser.restart_name + "' is not in the order");
    }
    return true;
}

}  // namespace

// Fills score only on success and error only on failure, so a failed parse leaves the caller's
// score as it was.
bool parse_score(const std::string& text, const std::string& file_name, MusicScore& score, std::string& error)
{
    Parser parser;
    parser.file_name = file_name;
    std::istringstream stream(text);
    std::string raw;
    bool ok = true;
    // ok is tested before reading on, so the line number stays at the line that failed.
    while (ok && std::getline(stream, raw)) {
        ++parser.line;
        ok = parse_line(parser, raw);
    }
    ok = ok && finish_score(parser);
    if (!ok) {
        error = parser.error;
        return false;
    }
    score = parser.score;
    return true;
}

// Uses the path as the file name in messages. An empty file still reaches parse_score as empty
// text and is rejected by finish_score.
bool read_score_file(const std::string& path, MusicScore& score, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse_score(text.str(), path, score, error);
}
