// Start-up failure reporting: one sentence on standard error and in a message box, then status 1.
#include "core/start_up_failure.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Turns one message into two forms and ends the program: a single line for standard error, and
// wrapped lines for the message box. The two flags start false and decide which steps of the exit
// apply, so a failure before Allegro is up reaches standard error only.
bool allegro_started = false;
bool display_set = false;

std::string message_box_text(const std::string& message)
{
    std::string text, line;
    const auto end_line = [&] {
        text += line + '\n';
        line.clear();
    };
    const auto add_word = [&](std::string word, const std::string& indent) {
        if (!line.empty() && line.size() + 1 + word.size() <= MESSAGE_LINE_WIDTH) {
            line += ' ' + word;
            return;
        }
        if (!line.empty())
            end_line();
        // Cuts a word that cannot fit even on its own line: with an indent of 2, a word of 100
        // characters gives a piece of 68, and the remaining 32 start the next line.
        while (indent.size() + word.size() > MESSAGE_LINE_WIDTH) {
            line = indent + word.substr(0, MESSAGE_LINE_WIDTH - indent.size());
            word.erase(0, MESSAGE_LINE_WIDTH - indent.size());
            end_line();
        }
        line = indent + word;
    };
    std::size_t start = 0;
    while (start < message.size()) {
        // npos is the largest size_t, so min picks whichever separator comes first and stays npos
        // only if neither is left.
        const std::size_t clause_end = std::min(message.find('\n', start), message.find("; ", start));
        const std::size_t end = clause_end == std::string::npos ? message.size() : clause_end;
        // The semicolon stays on the line it closes and its space is dropped: "a; b" becomes "a;"
        // and "b".
        const std::string clause = message.substr(start, end - start) + (message.compare(end, 2, "; ") == 0 ? ";" : "");
        const std::size_t first = clause.find_first_not_of(' ');
        const std::string indent = clause.substr(0, std::min(first, clause.size()));
        for (std::size_t at = indent.size(); at < clause.size();) {
            const std::size_t space = std::min(clause.find(' ', at), clause.size());
            if (space > at)
                add_word(clause.substr(at, space - at), indent);
            at = space + 1;
        }
        if (!line.empty())
            end_line();
        start = end + (message.compare(end, 2, "; ") == 0 ? 2 : 1);
    }
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// The message on one line, for standard error: each line break becomes one space.
static std::string one_line_text(const std::string& message)
{
    std::string text;
    for (std::size_t at = 0; at < message.size(); at++) {
        if (message[at] != '\n') {
            text += message[at];
            continue;
        }
        text += ' ';
        // Swallows the indent of the next line, so a break followed by spaces still gives one
        // space.
        while (at + 1 < message.size() && message[at + 1] == ' ')
            at++;
    }
    return text;
}

void fail_start_up(const std::string& message)
{
    // Must come before allegro_message, which is meant for text mode.
    if (display_set)
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    std::fprintf(stderr, "tapsprint: %s\n", one_line_text(message).c_str());
    if (allegro_started)
        allegro_message("Tap Sprint cannot start.\n\n%s\n", message_box_text(message).c_str());
    std::exit(1);
}
