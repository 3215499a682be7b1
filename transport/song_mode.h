#pragma once
#include <cstdint>
#include <string_view>

#include "transport/transport_control.h"

// The song-mode switch and the controls of the arrangement panel. The current entry is
// `songEntry`, the entry at the song position, which the panel highlights. Structural
// changes are refused while recording (false, with the message).

bool toggleSongMode(Transport& transport);
// Next or previous entry; withLocators (the right button) also sets the cycle locators to it.
bool stepEntry(Transport& transport, int direction, bool withLocators);
// Pattern 1-16 of an entry.
void setEntryPattern(Transport& transport, int entry, int patternNumber);
// Moves the boundary with the previous entry; false when the new start is not allowed.
bool setEntryStart(Transport& transport, int entry, uint32_t start);
void setEntryLength(Transport& transport, uint32_t length);
void setEntryUpbeat(Transport& transport, int upbeat);
void setEntryTranspose(Transport& transport, int semitones);
void toggleEntryTrackMute(Transport& transport, int track);
void toggleParallelMute(Transport& transport);
bool insertEntry(Transport& transport);
bool deleteEntry(Transport& transport);
// The typed name, padded to ten characters; a name with STOP near its start stops playback
// there.
void setEntryName(Transport& transport, int entry, std::string_view typed);
