#pragma once
#include <string>
#include <vector>

#include "state/sequencer_state.h"
#include "files/file_result.h"
#include "files/midi_file_message.h"
#include "song/timebase.h"

constexpr const char* kLacksHeaderMessage = "File lacks header chunk!";
constexpr const char* kNotFormat01Message = "Not an MIDI file format 0 or 1!";
constexpr const char* kOutOfTracksMessage = "Out of tracks!\nTry to start loading in previous pattern!";
constexpr const char* kUnknownMessageMessage = "Unknown message!!\n Loading interrupted!!";
constexpr const char* kMidiFileTooBigMessage = "File to big! Loading is incomplete!";
constexpr const char* kFollowingPatternsMessage = "Some tracks are in the following pattern(s)!";
constexpr const char* kMaximumTracksMessage = "Some tracks are not loaded!\nMaximum is 64!";
constexpr const char* kDamagedMidiFileMessage = "File is damaged! Loading is incomplete!";

// The most chunks the import reads, the conductor chunk of a format-1 file included.
constexpr int kMaxImportChunks = 66;

struct MidiImportResult {
    // 1 when the file was read to the end of its last chunk, 0 when it could not be opened
    // or reading was interrupted (tracks completed before stay in the song).
    int result;
    std::vector<MidiFileMessage> messages;
    // Events after the last position the song can hold were left out (the window says nothing).
    bool eventsPastEnd = false;
    // A track chunk held more events than a track can count, and was left out.
    bool trackTooLong = false;
};

// Reads a Standard MIDI File of format 0 or 1 into the song: every track chunk with events
// becomes a track in the first empty slots from the current pattern on; tempo and
// signature events go into the conductor chains when loadConductor is set, after the
// start of the current arrangement entry when keepOld is set. The caller has asked the
// questions and stopped the transport.
MidiImportResult importMidiFile(SequencerState& state, TimebaseSettings& timebase, const char* path,
                                bool keepOld, bool loadConductor);
