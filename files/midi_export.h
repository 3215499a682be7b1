#pragma once
#include "state/sequencer_state.h"
#include "files/file_result.h"
#include "song/timebase.h"

constexpr const char* kNoDataInPatternMessage = "No data in this pattern!";

// Writes every track of the pattern that holds events as a Standard MIDI File at 192 ticks
// per quarter note: format 0 for one track, otherwise format 1 with a conductor chunk
// first. Records are written as stored; of the track parameters only a fixed channel is
// recorded (as a channel prefix). Nothing is written when no track holds events
// (kNoDataInPatternMessage, exclamation icon); a file that cannot be written gives
// kSaveFailedMessage with the reason (error icon) and leaves any old file as it was.
FileResult exportMidiFile(const SequencerState& state, const TimebaseSettings& timebase, int pattern,
                          const char* path);

// The same for every track that holds events of patterns 1 to 17, one track chunk each in
// pattern and track order (read back, they fill the tracks from pattern 1 on, 24 to a
// pattern). A song without such a track gives a format-0 file of the conductor events.
FileResult exportMidiSong(const SequencerState& state, const TimebaseSettings& timebase, const char* path);

// The tracks that exportMidiSong writes.
int exportedTrackCount(const SequencerState& state);
