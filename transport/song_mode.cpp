/*
 * Switches song mode and edits the arrangement table, changing entry fields only inside an
 * EngineHalt so the engine never plays a half-edited entry. Each entry stores only its end tick;
 * its start comes from entryStart, and its length is end minus start. Resizing an entry therefore
 * shifts the ends of all later entries. Edits that change what sounds release notes after the halt
 * ends, and structural edits are refused while recording.
 */
#include "transport/song_mode.h"

#include <algorithm>
#include <cstring>

#include "state/engine_lock.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/engine_control.h"

namespace {

// The final table entry is kept as a terminator: insertEntry and deleteEntry reset its end to
// kPastLastTick.
constexpr int kLastEntry = kUserEntries - 1;
constexpr int kMaxTranspose = 36;
// deleteEntry clips the entry before last to at most this many ticks after its start.
constexpr uint32_t kLastEntryKeptLength = 6144;

bool refusedWhileRecording(Transport& transport) {
    if (!transport.state->recording.load()) return false;
    showMessage(transport, kCantWhileRecordingMessage, MessageIcon::error);
    return true;
}

ArrangementEntry& entryOf(Transport& transport, int entry) { return arrangementEntry(*transport.state, entry); }

uint32_t lengthOf(Transport& transport, int entry) {
    return entryOf(transport, entry).end - entryStart(*transport.state, entry);
}

// Every field moves with an entry except its place in the table.
void copyEntry(ArrangementEntry& to, const ArrangementEntry& from) {
    // slotIndex stays with the table position, while everything else is copied.
    const uint8_t slot = to.slotIndex;
    to = from;
    to.slotIndex = slot;
}

// The highlighted entry of the panel is the one at the song position.
int currentEntry(Transport& transport) { return transport.state->songEntry.load(); }

void relocateWhenHalted(Transport& transport) {
    // Only a halted engine is relocated here.
    if (!engineRunning(*transport.state)) locate(transport, transport.state->position.load());
}

}  // namespace

bool toggleSongMode(Transport& transport) {
    SequencerState& state = *transport.state;
    if (refusedWhileRecording(transport)) return false;
    {
        EngineHalt engine(state);
        // editParallel is set only when song mode is switched on while the parallel pattern is
        // current. Switching song mode off clears it.
        state.editParallel = int16_t(!state.songMode && state.currentPattern == kParallelPattern);
        state.songMode = uint8_t(!state.songMode);
    }
    // Only a running engine is relocated here, which is the opposite of relocateWhenHalted.
    if (engineRunning(*transport.state)) locate(transport, state.position.load());
    return true;
}

bool stepEntry(Transport& transport, int direction, bool withLocators) {
    SequencerState& state = *transport.state;
    if (refusedWhileRecording(transport)) return false;
    // The step stops at either end of the table: entry 0 with direction -1 stays 0.
    const int entry = std::clamp(currentEntry(transport) + direction, 0, kLastEntry);
    {
        EngineHalt engine(state);
        state.songEntry.store(uint8_t(entry));
    }
    if (withLocators) {
        // Both locators are capped at kLastLocator.
        state.leftLocator.store(std::min(entryStart(state, entry), kLastLocator));
        state.rightLocator.store(std::min(entryOf(transport, entry).end, kLastLocator));
    }
    if (state.songMode) {
        locate(transport, entryStart(state, entry));
    } else {
        // Outside song mode the entry's pattern becomes current, unless the parallel pattern is
        // being edited, and playing starts at bar one. The modulo keeps the index inside the user
        // patterns.
        if (!state.editParallel) state.currentPattern = int16_t(entryOf(transport, entry).patternNumber % kUserPatterns);
        locate(transport, kBarOne);
    }
    return true;
}

void setEntryPattern(Transport& transport, int entry, int patternNumber) {
    SequencerState& state = *transport.state;
    // The 1-based number is clamped, then made 0-based: 0 gives index 0, and any number above
    // kUserPatterns gives the last pattern.
    const int number = std::clamp(patternNumber, 1, kUserPatterns) - 1;
    {
        EngineHalt engine(state);
        ArrangementEntry& arranged = entryOf(transport, entry);
        arranged.patternNumber = uint8_t(number);
        // The number and the pointer are set together so they always name the same pattern.
        arranged.pattern = &state.patternTable[number];
        // The current pattern follows only for the current entry, and not while recording or
        // editing the parallel pattern.
        if (entry == currentEntry(transport) && !state.recording.load() && !state.editParallel)
            state.currentPattern = int16_t(number);
    }
    relocateWhenHalted(transport);
}

bool setEntryStart(Transport& transport, int entry, uint32_t start) {
    SequencerState& state = *transport.state;
    // Entry 0 has no earlier boundary to move, and the last entry cannot be moved.
    if (entry < 1 || entry > kLastEntry) return false;
    const uint32_t previousStart = entryStart(state, entry - 1);
    const uint32_t nextUpbeat = entry < kLastEntry ? entryOf(transport, entry + 1).upbeat : 0;
    // With the previous start at 0, this entry's end at 1000 and the next upbeat at 96, start 950
    // is refused because 950 + 96 >= 1000, while 900 is accepted.
    if (start <= previousStart || start + nextUpbeat >= entryOf(transport, entry).end) return false;
    EngineHalt engine(state);
    // An entry's start is stored as the previous entry's end.
    entryOf(transport, entry - 1).end = start;
    return true;
}

void setEntryLength(Transport& transport, uint32_t length) {
    SequencerState& state = *transport.state;
    const int entry = currentEntry(transport);
    if (entry >= kLastEntry) return;
    const uint32_t current = lengthOf(transport, entry);
    // Room is what lies between the end of the entry before last and kNoLoop, less 768 kept free.
    // For example, current 3072 and room 2000 give a longest length of 4304.
    const uint32_t room = kNoLoop - entryOf(transport, kLastEntry - 1).end;
    const uint32_t longest = current + (room > 768 ? room - 768 : 0);
    // Taking the max keeps the upper bound from falling below the current length, so shrinking
    // always stays possible.
    length = std::clamp<uint32_t>(length, 1, std::max(longest, current));
    const int64_t difference = int64_t(length) - int64_t(current);
    EngineHalt engine(state);
    // All later ends move by the same difference, so later entries keep their lengths. The loop
    // stops before the last entry, which keeps kPastLastTick.
    for (int i = entry; i < kLastEntry; ++i) entryOf(transport, i).end = uint32_t(entryOf(transport, i).end + difference);
    ArrangementEntry& next = entryOf(transport, entry + 1);
    // The next entry's upbeat must stay shorter than this entry: with length 192, an upbeat of 300
    // becomes 191.
    next.upbeat = uint16_t(std::min<uint32_t>(next.upbeat, length - 1));
}

void setEntryUpbeat(Transport& transport, int upbeat) {
    SequencerState& state = *transport.state;
    const int entry = currentEntry(transport);
    // The upbeat must stay below the previous entry's length and never exceed kBarOne. The max
    // with 0 covers a previous length of 0.
    const int limit = entry == 0 ? int(kBarOne) : std::min<int>(kBarOne, int(lengthOf(transport, entry - 1)) - 1);
    EngineHalt engine(state);
    entryOf(transport, entry).upbeat = uint16_t(std::clamp(upbeat, 0, std::max(limit, 0)));
}

void setEntryTranspose(Transport& transport, int semitones) {
    const int8_t transpose = int8_t(std::clamp(semitones, -kMaxTranspose, kMaxTranspose));
    {
        EngineHalt engine(*transport.state);
        int8_t& current = entryOf(transport, currentEntry(transport)).transpose;
        // An unchanged value returns early; leaving the scope ends the halt, and nothing is
        // released.
        if (current == transpose) return;
        current = transpose;
    }
    // The notes sounding now would get their note-offs at the new pitch.
    releaseAll(transport);
}

void toggleEntryTrackMute(Transport& transport, int track) {
    SequencerState& state = *transport.state;
    ArrangementEntry& entry = entryOf(transport, currentEntry(transport));
    bool muted;
    {
        EngineHalt engine(state);
        entry.muteMask ^= 1u << (track % kTracksPerPattern);
        // The bit is flipped with XOR and then read back to learn the new state.
        muted = entry.muteMask >> (track % kTracksPerPattern) & 1;
    }
    if (muted) releaseTrack(transport, 0, track);
}

void toggleParallelMute(Transport& transport) {
    bool muted;
    {
        EngineHalt engine(*transport.state);
        ArrangementEntry& parallel = entryOf(transport, kParallelEntry);
        // The mask works as all or nothing: any nonzero mask becomes 0, and 0 becomes every bit
        // set.
        parallel.muteMask = parallel.muteMask ? 0 : 0xFFFFFFFF;
        muted = parallel.muteMask != 0;
    }
    // Unmuting leaves nothing sounding to release.
    if (muted) releaseAll(transport);
}

bool insertEntry(Transport& transport) {
    SequencerState& state = *transport.state;
    if (refusedWhileRecording(transport)) return false;
    const int current = currentEntry(transport);
    // At the last entry nothing is inserted, but the call still counts as done.
    if (current >= kLastEntry) return true;
    EngineHalt engine(state);
    // The shift copies each entry one place up, so the current entry appears twice. Its copy ends
    // added ticks later, and every later end grows by added.
    uint32_t added = lengthOf(transport, current);
    // Entry 30 must not start after the last locator position.
    if (current <= kLastEntry - 3) {
        const uint32_t end28 = entryOf(transport, kLastEntry - 3).end;
        // If end28 is kLastLocator - 100 and the current length is 384, then added becomes 100. If
        // end28 is already at or past kLastLocator, then added becomes 0.
        added = std::min(added, end28 < kLastLocator ? kLastLocator - end28 : 0);
    }
    for (int i = kLastEntry; i > current; --i) {
        copyEntry(entryOf(transport, i), entryOf(transport, i - 1));
        entryOf(transport, i).end += added;
    }
    // The entry shifted into the last place is overwritten as the terminator.
    entryOf(transport, kLastEntry).end = kPastLastTick;
    return true;
}

bool deleteEntry(Transport& transport) {
    SequencerState& state = *transport.state;
    if (refusedWhileRecording(transport)) return false;
    const int current = currentEntry(transport);
    {
        EngineHalt engine(state);
        if (current < kLastEntry) {
            // Each following entry moves down one place, and its end drops by the removed length.
            const uint32_t removed = lengthOf(transport, current);
            for (int i = current; i < kLastEntry; ++i) {
                copyEntry(entryOf(transport, i), entryOf(transport, i + 1));
                entryOf(transport, i).end -= removed;
            }
        }
        ArrangementEntry& last = entryOf(transport, kLastEntry);
        last.end = kPastLastTick;
        std::memset(last.name, ' ', kNameLength);
        last.name[kNameLength] = 0;
        ArrangementEntry& beforeLast = entryOf(transport, kLastEntry - 1);
        // An entry that slid into the place before last keeps at most kLastEntryKeptLength ticks.
        beforeLast.end = std::min(beforeLast.end, entryStart(state, kLastEntry - 1) + kLastEntryKeptLength);
        // The entry now in the current place gets its upbeat capped, using the same rule as
        // setEntryUpbeat.
        const uint32_t limit = current == 0 ? kBarOne : lengthOf(transport, current - 1) - 1;
        ArrangementEntry& edited = entryOf(transport, current);
        edited.upbeat = uint16_t(std::min<uint32_t>(edited.upbeat, limit));
    }
    relocateWhenHalted(transport);
    return true;
}

void setEntryName(Transport& transport, int entry, std::string_view typed) {
    ArrangementEntry& named = entryOf(transport, entry);
    // Padding happens before the halt, so the engine is held only for the store.
    const StoredName name = paddedName(typed);
    EngineHalt engine(*transport.state);
    storeName(named.name, name);
    // The stop flag is worked out from the name as stored.
    named.stop = uint8_t(entryStopFromName(name.data()));
}
