#include "driver/engine.h"
#include "driver/output.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

constexpr uint32_t kShortestCycle = 191;  // ticks; a shorter cycle does not jump
constexpr uint32_t kTicksPerSixteenth = 48;  // the song position pointer's unit

TrackSlot& recordTrack(SequencerState& state) {
    return state.patternTable[state.recordPattern].track[state.currentTrack % kTracksPerPattern];
}

// In song mode the recording goes to the pattern of the entry at the left locator, offset
// by the entry's start.
void punchInSongMode(SequencerState& state) {
    const ArrangementEntry* table = state.arrangementTable;
    if (state.recordFollowsSong) {
        int e = 0;
        while (e < kUserEntries - 1 && table[e].end <= state.leftLocator.load()) ++e;
        if (e < kUserEntries - 1 && table[e + 1].upbeat > table[e].end - state.leftLocator.load()) ++e;
        state.recordPattern = table[e].patternNumber;
        state.recordOffset = int32_t(table[e - 1].end) - int32_t(kBarOne);
        return;
    }
    state.recordOffset = int32_t(table[state.songEditEntry - 1].end) - int32_t(kBarOne);
    TrackSlot& track = state.patternTable[state.currentPattern].track[state.currentTrack % kTracksPerPattern];
    if (!track.hasData) {
        track.channel = 16;
        state.thruChannel = 16;
    }
}

// Closes the take of this pass: its chain goes to the next track of the take pattern.
// False when memory or takes ran out and the transport stopped.
bool closeTake(SequencerState& state) {
    if (!endChain(state, state.recordWrite)) {
        state.stopped.store(int16_t(1));
        state.takesFull.store(uint8_t(1));
        return false;
    }
    DetachedChain chain = detachChain(state);
    TrackSlot& slot = state.patternTable[kTakePattern].track[state.takeIndex % kTracksPerPattern];
    slot.firstEvent = slot.playEvent = chain.first;
    slot.blockCount = chain.blockCount;
    slot.hasData = 1;
    state.recordWrite = state.poolFirstSlot;
    state.writeBlock = state.poolHead;
    state.recordedThisPass.store(uint8_t(0));
    state.takesRecorded.store(uint16_t(state.takesRecorded.load() | (1u << state.takeIndex)));
    if (state.takeIndex >= 15) {
        state.stopped.store(int16_t(1));
        state.takesFull.store(uint8_t(1));
        return false;
    }
    ++state.takeIndex;
    return true;
}

void restorePlayer(SequencerState& state, MidiStamp stamp, int player, ArrangementEntry* entry, EventRecord* const* events,
                   const uint32_t* positions) {
    state.playEntry[player] = entry;
    for (int i = 0; i < kTracksPerPattern; ++i) {
        releaseTrackNotes(state, stamp, player, i);
        if (!entry || !entry->pattern) continue;
        TrackSlot& slot = entry->pattern->track[i];
        // A chain changed since the cycle start was stored has no place kept: looked up here.
        if (events[i]) slot.playEvent = events[i];
        else if (slot.hasData) seekTrack(state, slot, positions[i]);
        state.trackPosition[player][i] = positions[i];
    }
}

// A device slaved to the MIDI clock follows the jump: the song position pointer of the first
// sixteenth from the left locator, and the clock held back until that sixteenth begins.
void tellClockSlaveTheStart(SequencerState& state, MidiStamp stamp, uint32_t left) {
    const uint32_t sinceBarOne = left > kBarOne ? left - kBarOne : 0;
    const uint32_t sixteenths = (sinceBarOne + kTicksPerSixteenth - 1) / kTicksPerSixteenth;
    sendShort(state, stamp, 0, 0xF2, uint8_t(sixteenths % 128), uint8_t((sixteenths / 128) % 128));
    state.countInTicks.store(sixteenths * kTicksPerSixteenth - sinceBarOne);
}

}  // namespace

void punchIn(SequencerState& state) {
    if (state.punchedIn) return;
    state.punchState.store(int16_t(1));
    state.punchedIn = 1;
    state.recordOffset = 0;
    state.recordPattern = state.currentPattern;
    if (state.songMode && state.editParallel == 0) punchInSongMode(state);
    state.recordWrite = state.poolFirstSlot;
    state.writeBlock = state.poolHead;
    state.recordClick = 1;
    state.recording.store(int16_t(1));
    state.punchTrack = state.currentTrack;
    TrackSlot& track = recordTrack(state);
    state.punchSavedMute = track.mute;
    track.mute = 1;
    state.releaseTrackSet = uint8_t(state.editParallel);
    state.releaseTrackIndex = uint8_t(state.currentTrack);
    state.releaseTrackRequest.store(uint8_t(1));
    state.sysexBytesReceived.store(uint32_t(0));
    state.sysexMessagesRecorded = 0;
    state.sysexOpen = 0;
    state.recordEnabled.store(uint8_t(1));
}

void punchOut(SequencerState& state) {
    if (!state.punchedIn) return;
    state.punchState.store(int16_t(2));
    state.recordEnabled.store(uint8_t(0));
    state.recordClick = 0;
    state.patternTable[state.recordPattern].track[state.punchTrack % kTracksPerPattern].mute = state.punchSavedMute;
}

bool cycleCheck(SequencerState& state, MidiStamp stamp) {
    const uint32_t left = state.leftLocator.load();
    const uint32_t right = state.rightLocator.load();
    if (state.position.load() != right || !(right >= left + kShortestCycle || left > right)) return true;

    state.cycleJumped.store(uint8_t(1));
    // The part of a tick already run past the right locator carries over, so the grid
    // stays exact across the jump.
    const uint64_t overrun = state.positionAccumulator - right * kAccumulatorUnit;
    state.position.store(left);
    state.targetPosition = left;
    state.positionAccumulator = left * kAccumulatorUnit + overrun;

    const ConductorHeader& saved = state.activeSignature;
    state.tickInBeat = saved.cycleTickInBeat;
    state.ticksPerBeat = saved.cycleTicksPerBeat;
    state.beatsPerBar = saved.cycleBeatsPerBar;
    state.beatInBar = saved.cycleBeatInBar;
    state.activeSignature.playEvent = saved.cycleEvent;
    if (state.tempoTrackOn) {
        state.tempoTrack.playEvent = state.tempoTrack.cycleEvent;
        state.currentTempo.store(state.tempoTrack.cycleTempo);
        changeSpeed(state, left, engineSpeed(state.currentTempo.load() * 100));
    }

    if (state.clockOut) tellClockSlaveTheStart(state, stamp, left);

    restorePlayer(state, stamp, 0, state.cycleEntry[0], state.cycleTrackEvent, state.cycleTrackPosition);
    if (state.songMode) {
        if (const ArrangementEntry* entry = state.cycleEntry[0]) {
            state.songPattern.store(entry->patternNumber);
            state.songPatternWord.store(int16_t(int8_t(entry->patternNumber)));
            state.songEntry.store(entry->slotIndex);
        }
        restorePlayer(state, stamp, 1, state.cycleEntry[1], state.cycleParallelEvent, state.cycleParallelPosition);
    }
    if (state.takesMode) {
        if (state.recordedThisPass.load() && !closeTake(state)) return false;
        const int32_t start = int32_t(left) - state.recordOffset;
        const uint32_t t = uint32_t(start < 0 ? 0 : start);
        ArrangementEntry* takes = state.playEntry[2];
        for (int i = 0; takes && takes->pattern && i < kTracksPerPattern; ++i) {
            TrackSlot& slot = takes->pattern->track[i];
            if (!slot.hasData) continue;
            releaseTrackNotes(state, stamp, 2, i);
            seekTrack(state, slot, t);
            state.trackPosition[2][i] = t;
        }
    }
    return true;
}
