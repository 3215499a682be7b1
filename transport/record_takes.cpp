/*
 * Handles the steps that starting and storing a recording share: setting up the take pattern,
 * pointing the engine's writing at the pool, emptying the track a recording replaces, erasing a
 * punch range and keeping an undo step. startTakes, startWriting and holdTrack change the slots
 * and write fields under EngineHalt, so the engine never sees them half set. holdTrack copies the
 * slot into transport.trackBefore before emptying it, so a take that stores nothing can give the
 * slot back.
 */
#include "transport/record_takes.h"

#include <cstring>
#include <unordered_set>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "history/undo_history.h"

namespace {

// Each take track gets the record track's playback settings, so a take sounds as the track would.
// hasData and mute are reset after the clear, so every take slot starts empty and audible.
void prepareTakePattern(SequencerState& state) {
    // Takes kept from a recording that found no memory to merge go now.
    clearTakePattern(state);
    const TrackSlot& source = slotOf(state, state.recordPattern, state.currentTrack);
    for (TrackSlot& take : state.patternTable[kTakePattern].track) {
        take.velocity = source.velocity;
        take.channel = source.channel;
        take.quantize = source.quantize;
        take.transpose = source.transpose;
        take.compress = source.compress;
        take.port = source.port;
        take.hasData = 0;
        take.mute = 0;
    }
}

}  // namespace

TrackSlot& slotOf(SequencerState& state, int pattern, int track) {
    // The track number wraps into the pattern: track kTracksPerPattern + 2 lands on slot 2.
    return trackSlot(state, pattern, track % kTracksPerPattern);
}

bool mixerPortDiffers(Transport& transport) {
    SequencerState& state = *transport.state;
    if (!transport.mixerOpen) return false;
    // With the mixer open but the ports matching there is nothing to refuse.
    if (slotOf(state, state.currentPattern, state.currentTrack).port == transport.mixerPort) return false;
    showMessage(transport, kMixerPortMessage, MessageIcon::error);
    return true;
}

// Whatever the take changed (every entry's track in song mode, a track that was empty) is
// one step of the undo history.
void keepTakeStep(Transport& transport) {
    // Without a history nothing is kept. A step that is too big only warns; the recording itself
    // stays stored.
    if (!transport.history) return;
    if (recordChanges(*transport.history, *transport.state, "Recording", true) == StepResult::tooBig)
        showMessage(transport, kUndoWontWorkMessage, MessageIcon::exclamation);
}

void eraseRange(SequencerState& state, TrackSlot& slot, uint32_t start, uint32_t end) {
    if (!slot.hasData || !slot.firstEvent) return;
    // The doomed events are collected first and removed in one pass afterwards, so the walk never
    // steps onto a removed event. The set also counts a note-off reached twice only once.
    std::unordered_set<const EventRecord*> erased;
    const NotePairs pairs(state, slot.firstEvent);
    // The walk starts at the first event at or after start and stops at the first at or past end,
    // so end itself is not erased.
    for (EventRecord* p = findFirstAtOrAfter(state, slot.firstEvent, start); !isChainEnd(p) && p->tick() < end;
         p = nextEvent(state, p)) {
        // Status bytes below 0x90, system bytes above 0xEF and whatever isNoteOff reports are
        // skipped here.
        if (p->status() < 0x90 || p->status() > 0xEF || isNoteOff(p)) continue;
        erased.insert(p);
        if (isNoteOn(p))
            if (const NoteOffSearch off = pairs.find(p); off.found) erased.insert(off.position);
    }
    if (erased.empty()) return;
    const int released =
        removeEvents(state, slot.firstEvent, [&](EventRecord* p) { return erased.count(p) != 0; });
    // The slot's block count drops by the blocks removeEvents reports freed.
    slot.blockCount = uint16_t(slot.blockCount - released);
}

void clearTakePattern(SequencerState& state) {
    for (int i = 0; i < kTracksPerPattern; ++i)
        if (state.patternTable[kTakePattern].track[i].hasData) clearTrack(state, kTakePattern, i);
}

void startTakes(SequencerState& state) {
    EngineHalt engine(state);
    state.takeIndex = 0;
    state.takesRecorded.store(uint16_t(0));
    prepareTakePattern(state);
    // takesMode is set only after the take pattern is ready.
    state.takesMode = 1;
}

void startWriting(SequencerState& state) {
    EngineHalt engine(state);
    // In takes mode the take pattern holds the cycle's takes and is kept.
    if (!state.takesMode) clearTakePattern(state);
    // Recording starts at the pool's first free slot and head, behind all stored data.
    state.recordWrite = state.poolFirstSlot;
    state.writeBlock = state.poolHead;
    state.recordClick = 1;
    state.sysexBytesReceived.store(uint32_t(0));
    state.sysexMessagesRecorded = 0;
    state.sysexOpen = 0;
    state.recording.store(int16_t(1));
}

// The track a recording replaces goes silent and empty, its chain held until a take stores
// something.
void holdTrack(Transport& transport, int pattern, int track) {
    SequencerState& state = *transport.state;
    TrackSlot& slot = slotOf(state, pattern, track);
    // The whole slot is copied before anything is cleared. chainHeld is set only when the slot had
    // data and a chain, and only then is the slot emptied.
    transport.trackBefore = {true, slot.hasData && slot.firstEvent, pattern, track % kTracksPerPattern, slot};
    if (!transport.trackBefore.chainHeld) return;
    EngineHalt engine(state);
    slot.hasData = 0;
    slot.mute = 0;
    slot.firstEvent = slot.playEvent = nullptr;
    slot.blockCount = 0;
    std::memset(slot.name, ' ', kNameLength);
    // The engine is asked to release this track's sounding notes.
    requestTrackRelease(state, pattern, track % kTracksPerPattern);
}

// The settings internal recording cleared; the caller holds the engine halted.
void restoreInternalSaved(Transport& transport) {
    SequencerState& state = *transport.state;
    state.thruOn.store(transport.internalSaved.thruOn);
    transport.resetOnStop = transport.internalSaved.resetOnStop;
    state.clickOn = transport.internalSaved.clickOn;
}
