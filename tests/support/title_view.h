// What the title screen shows, read from its pixels: which entry the marker stands beside.
#pragma once

// Draws the title screen into back_buffer and returns the entry its marker stands beside: 0 RUN,
// 1 HELP, or -1 when there is no marker or more than one. title_image must be loaded.
int shown_title_selection();

// From a title just entered, with every key up: ticks Up and releases it as often as it takes to
// bring the selection to entry (0 or 1). Leaves every key up.
void select_title_entry(int entry);
