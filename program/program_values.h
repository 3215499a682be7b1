#pragma once
#include "state/sequencer_state.h"
#include "files/song_values.h"
#include "song/timebase.h"
#include "history/undo_history.h"
#include "transport/quantize.h"

// The few values several rooms of the program share. Each panel keeps the rest of its state
// beside its own code; the shell keeps its own in app/.

enum class View { home, editor, mixer };

// Preference flags kept by the program (the others live in SequencerState).
struct Preferences {
    bool simpleBarDisplay = false;
    bool actualPosition = false;
    bool twoBarCountIn = false;
    bool chaseEvents = false;
    bool resetOnStop = false;
    bool showClock = false;
    bool allowDoubleClicks = true;
    bool rememberFilePaths = true;
};

// The open editor as the track functions see it: the track it shows.
struct EditedTrack {
    bool open = false;
    bool conductor = false;  // the tempo or signature editor: no track
    int pattern = 0;
    int track = 0;
};

inline bool editsTrack(const EditedTrack& edited, int pattern, int track) {
    return edited.open && !edited.conductor && edited.pattern == pattern && edited.track == track;
}

struct ProgramValues {
    SequencerState* state = nullptr;
    Preferences preferences;
    View view = View::home;  // what the upper area shows
    int zoomLevel = -1;      // not chosen yet
    TimebaseSettings timebase;
    SongProgramValues values;
    UndoHistory history;  // what "Undo" and "Redo" bring back
    EditedTrack edited;
    QuantizeMethod quantizeMethod = QuantizeMethod::tight;
    // Per port and channel: programs shown and chosen by General MIDI name (the settings
    // file keeps them).
    bool generalMidiChannels[kPortCount][kChannelCount] = {};
};

ProgramValues& programValues();
// Back to the values at program start (tests run the program more than once).
void resetProgramValues();

// The quantize settings in force; the song carries the strength and the swing.
inline QuantizeSettings quantizeSettings(const ProgramValues& values) {
    return {values.quantizeMethod, values.values.quantizeStrength, values.values.swingFactor};
}
