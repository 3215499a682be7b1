/*
 * Lays out an empty song and keeps the ten-character names of tracks, patterns and arrangement
 * entries. makeEmptySong resets every track slot of every pattern and fills the arrangement with a
 * default run of entries, plus the parallel and take entries. makeEditableTrack gives a track its
 * first chain under an EngineHalt. Typed names pass through paddedName, which cuts, pads and
 * terminates them.
 */
#include "song/song_structure.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "state/engine_lock.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

constexpr const char* kBlankName = "          ";
constexpr const char* kNoTrackName = " No name  ";
constexpr const char* kPatternName = " PATTERN  ";
constexpr const char* kParallelName = " PARALLEL ";
constexpr const char* kEditableName = " editable ";

void setName(char* destination, const char* text) { storeName(destination, paddedName(text)); }

// Only the ten name characters are compared, not the terminator.
bool isBlank(const StoredName& name) { return std::memcmp(name.data(), kBlankName, kNameLength) == 0; }

}  // namespace

TrackSlot& trackSlot(SequencerState& state, int pattern, int track) {
    return state.patternTable[pattern].track[track];
}

ArrangementEntry& arrangementEntry(SequencerState& state, int entry) { return state.arrangementTable[entry]; }

void makeEmptySong(SequencerState& state) {
    for (int p = 0; p < kPatternCount; ++p) {
        Pattern& pattern = state.patternTable[p];
        for (int t = 0; t < kTracksPerPattern; ++t) {
            TrackSlot& slot = pattern.track[t];
            slot.hasData = 0;
            // Channels repeat every 16 tracks, so tracks 16 to 23 reuse channels 0 to 7.
            slot.channel = uint8_t(t % 16);
            slot.velocity = 0;
            slot.quantize = 0;
            slot.mute = 0;
            slot.transpose = 0;
            slot.delay = 0;
            slot.compress = 0;
            slot.port = 0;
            slot.loopEnd = kNoLoop;
            slot.blockCount = 0;
            setName(slot.name, kBlankName);
        }
        setName(pattern.name, p == kParallelPattern ? kParallelName : kPatternName);
    }

    arrangementEntry(state, -1).end = kBarOne;
    for (int i = 0; i < kUserEntries; ++i) {
        ArrangementEntry& entry = arrangementEntry(state, i);
        entry.patternNumber = uint8_t(i % 8);
        entry.pattern = &state.patternTable[entry.patternNumber];
        // Entry i ends i + 1 default lengths after bar one: entry 0 at kBarOne + 6144 and entry 1
        // at kBarOne + 12288, while the patterns cycle 0 to 7.
        entry.end = kBarOne + kDefaultEntryLength + kDefaultEntryLength * uint32_t(i);
        entry.stop = 0;
        entry.transpose = 0;
        entry.slotIndex = uint8_t(i);
        entry.muteMask = 0;
        entry.upbeat = 0;
        setName(entry.name, kBlankName);
    }
    // The last user entry is given an end that never runs out.
    arrangementEntry(state, kUserEntries - 1).end = kPastLastTick;

    const struct {
        int entry;
        int pattern;
    } specialEntries[] = {{kParallelEntry, kParallelPattern}, {kTakeEntry, kTakePattern}};
    for (const auto& special : specialEntries) {
        ArrangementEntry& entry = arrangementEntry(state, special.entry);
        entry.patternNumber = uint8_t(special.pattern);
        entry.pattern = &state.patternTable[special.pattern];
        entry.end = kPastLastTick;
        entry.stop = 0;
        entry.transpose = 0;
        entry.slotIndex = uint8_t(special.entry);
        entry.muteMask = 0;
        entry.upbeat = 0;
        setName(entry.name, kBlankName);
    }
    // Slots 1 and 2 of playEntry point at the parallel and take entries; slot 0 is not set here.
    state.playEntry[1] = &arrangementEntry(state, kParallelEntry);
    state.playEntry[2] = &arrangementEntry(state, kTakeEntry);
}

EditableTrackResult makeEditableTrack(SequencerState& state, int pattern, int track) {
    // Both refusals come before the engine is halted, so a refused call leaves the engine running.
    if (state.recording.load()) return EditableTrackResult::refusedWhileRecording;
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (slot.hasData) return EditableTrackResult::alreadyHasData;
    EngineHalt halt(state);
    // Fails when the head block is the pool's last: it must stay behind as the new head.
    if (!endChain(state, beginChain(state))) return EditableTrackResult::noBlockToSpare;
    DetachedChain chain = detachChain(state);
    slot.firstEvent = chain.first;
    slot.playEvent = chain.first;
    slot.blockCount = chain.blockCount;
    slot.hasData = 1;
    setName(slot.name, kEditableName);
    return EditableTrackResult::made;
}

StoredName paddedName(std::string_view typed) {
    StoredName name;
    name.fill(' ');
    name[kNameLength] = 0;
    // find returns npos when there is no 0 byte, so then only the size and the ten-character limit
    // count. "Bass" followed by a 0 byte and more text becomes "Bass" and six blanks.
    size_t length = std::min<size_t>({typed.size(), size_t(kNameLength), typed.find('\0')});
    std::copy_n(typed.begin(), length, name.begin());
    return name;
}

std::string nameForEditing(const char* stored) {
    std::string text(stored, strnlen(stored, kNameLength));
    // A name of all blanks becomes empty: find_last_not_of gives npos, and npos + 1 wraps to 0.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

StoredName trackNameFromTyped(std::string_view typed) {
    StoredName name = paddedName(typed);
    // Empty or all-blank input falls back to " No name  ".
    return isBlank(name) ? paddedName(kNoTrackName) : name;
}

StoredName patternNameFromTyped(int pattern, std::string_view typed) {
    StoredName name = paddedName(typed);
    if (!isBlank(name)) return name;
    return paddedName(pattern == kParallelPattern ? kParallelName : kPatternName);
}

bool entryStopFromName(std::string_view name) {
    StoredName padded = paddedName(name);
    // Offsets 0 to 3 with four characters each stay within the ten padded characters, so "  stop"
    // matches at offset 2 while "xxxxxSTOP" does not.
    for (int start = 0; start < 4; ++start) {
        bool match = true;
        for (int i = 0; i < 4; ++i)
            if (std::toupper(static_cast<unsigned char>(padded[start + i])) != "STOP"[i]) match = false;
        if (match) return true;
    }
    return false;
}

// The terminator is copied too, so destination must hold kNameLength + 1 bytes.
void storeName(char* destination, const StoredName& name) { std::memcpy(destination, name.data(), name.size()); }
