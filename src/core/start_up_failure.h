// Start-up failure reporting: one sentence on standard error and in a message box, then status 1.
#pragma once

#include <cstddef>
#include <string>

extern bool allegro_started;  // Allegro is up: a failure is also shown in a message box
extern bool display_set;      // a graphics mode is set: a failure first goes back to text mode

// Reports a start-up failure on standard error (on one line) and, once Allegro is up, in a message
// box (broken into lines by message_box_text), then exits with status 1. A line break in message
// marks where a line of its own begins, such as a command to type.
[[noreturn]] void fail_start_up(const std::string& message);

// The longest line of a message box, in characters: on a 640x480 screen the X message box grows
// to 458 pixels and shows lines of up to 71 characters whole.
constexpr std::size_t MESSAGE_LINE_WIDTH = 70;

// A message broken into lines of at most MESSAGE_LINE_WIDTH characters, so that the whole of it
// fits a message box on a 640x480 screen: each clause after "; " and each line break of message
// begins a new line, longer lines break between words, and a word too long for a line is cut.
std::string message_box_text(const std::string& message);
