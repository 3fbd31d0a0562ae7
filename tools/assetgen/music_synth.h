// Instrument synthesis: turns an instrument of the score into XM samples, a key map and a volume envelope.
#pragma once

#include "music_score.h"
#include "music_xm.h"

// Builds the instrument for the notes lowest_note..highest_note (tracker note numbers) it has to play,
// with arpeggios reaching up to arpeggio_reach semitones above them. Pitched waves get one band-limited
// looped cycle per octave, so high notes don't alias at low output rates; drums get one unlooped hit
// that sounds as synthesised at note C4.
XmInstrument synthesise_instrument(const ScoreInstrument& def, int lowest_note, int highest_note, int arpeggio_reach);
