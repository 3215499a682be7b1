#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "files/song_values.h"
#include "song/message_icon.h"
#include "transport/quantize.h"
#include "song/timebase.h"

struct UndoHistory;

enum class Answer { yes, no, cancel };

// What switching internal recording on cleared, for switching it off (or declining it at
// the start of a recording) to bring back.
struct InternalRecordSaved {
    uint8_t thruOn;
    bool resetOnStop;
    uint8_t clickOn;
};

// The program's side of the transport: what the main window keeps between commands, and
// how it talks to the user and lets time pass.
struct Transport {
    SequencerState* state = nullptr;

    // Options menu.
    bool twoBarCountIn = false;
    bool resetOnStop = false;
    bool chaseEvents = true;
    int fixedTempoHundredths = 12000;  // the tempo field, when the tempo track is off

    // The song's memories for keys F1..F4 and F5..F8, saved with it.
    SongProgramValues* song = nullptr;

    // A locate asked for while playing, performed by the next periodic update.
    bool locatePending = false;
    uint32_t pendingPosition = 0;

    // Nothing has played since the last release of all notes: moving needs no new one.
    bool silent = false;

    int tempoSum = 0;
    int tempoSamples = 0;
    int shownTempo = 0;  // last tempo the periodic update reported, beats per minute

    // Window state the transport reads.
    bool homeView = true;
    bool mixerOpen = false;
    uint8_t mixerPort = 0;

    // Real time passing; tests run the engine instead.
    void (*wait)(uint32_t ms) = nullptr;
    void (*show)(const char* text, MessageIcon icon) = nullptr;
    Answer (*ask)(const char* text, bool withCancel) = nullptr;

    // Stored recordings are quantized with these settings and become a step of this undo
    // history (none without one).
    QuantizeSettings quantize;
    UndoHistory* history = nullptr;

    InternalRecordSaved internalSaved{};

    // The take replaces what it covers, in the track of every song entry it runs through
    // (recorded from the start to replace); otherwise it adds to the tracks.
    bool replacing = false;

    // The record track as it was before the recording began, for a take that stores nothing
    // to give back: a replacing recording holds its chain here until something is stored, and
    // an empty track set to channel "--" gets its channel back.
    struct TrackBefore {
        bool kept = false;
        bool chainHeld = false;
        int pattern = 0;
        int track = 0;
        TrackSlot slot{};
    } trackBefore;
};

void waitMs(Transport& transport, uint32_t ms);
void showMessage(Transport& transport, const char* text, MessageIcon icon);

// Requests the engine performs and clears; these wait for it.
void releaseAll(Transport& transport);
void allNotesOff(Transport& transport);
void resetControllers(Transport& transport);
// Silences one track of a player (0 pattern, 1 parallel, 2 takes).
void releaseTrack(Transport& transport, uint8_t player, int track);
// Clears `stopped`: the engine plays from the position.
void startEngine(Transport& transport);
// A message on port A through the preview fields.
void sendSystemMessage(Transport& transport, uint8_t status, uint8_t data1, uint8_t data2);
void sendSongPosition(Transport& transport, uint32_t t);
