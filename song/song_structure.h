#pragma once
#include <array>
#include <string>
#include <string_view>

#include "state/sequencer_state.h"

constexpr const char* kCantWhileRecordingMessage = "Can't do this while recording!";

constexpr uint32_t kDefaultEntryLength = 6144;  // eight 4/4 bars
constexpr uint32_t kPastLastTick = 0xFF001;     // end of entries that never run out

// Track 0-23 of pattern 0-17.
TrackSlot& trackSlot(SequencerState& state, int pattern, int track);
// Entry -1 to 33 of the arrangement table.
ArrangementEntry& arrangementEntry(SequencerState& state, int entry);

// Fills the pattern and arrangement tables as at start-up. Chains must already be freed.
void makeEmptySong(SequencerState& state);

enum class EditableTrackResult { made, refusedWhileRecording, noBlockToSpare, alreadyHasData };
// Gives an empty track a chain of one block holding only the end-of-track record, taken
// from the head of the pool, named " editable ". Halts the engine itself, so it is not
// called under an EngineHalt.
EditableTrackResult makeEditableTrack(SequencerState& state, int pattern, int track);

// Names: exactly ten characters, blank padded, zero terminated.
using StoredName = std::array<char, kNameLength + 1>;
// The typed text cut to ten characters (a 0 byte ends it) and padded with blanks.
StoredName paddedName(std::string_view typed);
// The stored name without its trailing blanks, as the name box shows it.
std::string nameForEditing(const char* stored);
StoredName trackNameFromTyped(std::string_view typed);
StoredName patternNameFromTyped(int pattern, std::string_view typed);
// Playback stops at an entry whose name has STOP, in any case, starting at one of its
// first four characters.
bool entryStopFromName(std::string_view name);

void storeName(char* destination, const StoredName& name);
