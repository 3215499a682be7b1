#include "transport/record_store.h"

#include <algorithm>
#include <string>
#include <vector>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/block_link.h"
#include "song/arrangement.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"
#include "transport/record_entries.h"
#include "transport/record_takes.h"

namespace {

constexpr int kScratchTrack = 23;
constexpr uint32_t kSnapWindow = 24;  // ticks before the start that still count as on it
constexpr uint32_t kTakeMergeReserve = 10;
constexpr uint32_t kNoteOffReserve = 3;

// Gives every note still held at the end of a take a note-off just before it (never before
// the note itself).
void closeHeldNotes(SequencerState& state, TrackSlot& slot, uint32_t end) {
    if (!slot.hasData || !slot.firstEvent) return;
    std::vector<EventRecord> offs;
    const NotePairs pairs(state, slot.firstEvent);
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p))
        if (isNoteOn(p) && !pairs.find(p).found) {
            EventRecord off{};
            off.setStatus(uint8_t(0x80 | (p->status() & 0x0F)));
            off.setData1(p->data1());
            off.setData2(64);
            off.setTick(std::max(end > 0 ? end - 1 : 0, p->tick()));
            offs.push_back(off);
        }
    for (const EventRecord& off : offs) {
        if (state.freeBlocks <= kNoteOffReserve) break;
        const int taken = insertRecords(state, findChainEnd(state, slot.firstEvent), {&off, 1});
        if (taken < 0) break;
        slot.blockCount = uint16_t(slot.blockCount + taken);
    }
    if (!offs.empty()) sortChain(state, slot.firstEvent);
}

// Events played just before the start land on it; a note keeps its length.
void snapEarlyEvents(SequencerState& state, TrackSlot& slot, uint32_t start) {
    struct Move {
        EventRecord* event;
        uint32_t tick;
    };
    std::vector<Move> moves;
    std::vector<EventRecord*> partners;
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p) && p->tick() < start; p = nextEvent(state, p)) {
        if (p->tick() + kSnapWindow <= start) continue;
        if (std::find(partners.begin(), partners.end(), p) != partners.end()) continue;
        const uint32_t delta = start - p->tick();
        moves.push_back({p, start});
        if (isNoteOn(p))
            if (const NoteOffSearch off = findNoteOff(state, p); off.found) {
                moves.push_back({off.position, std::min(off.position->tick() + delta, kLastTick)});
                partners.push_back(off.position);
            }
    }
    for (const Move& move : moves) move.event->setTick(move.tick);
}

void setChannel(SequencerState& state, EventRecord* first, uint8_t channel) {
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p))
        if (p->status() >= 0x80 && p->status() <= 0xEF) p->setStatus(uint8_t((p->status() & 0xF0) | channel));
}

// Takes and the overdub scratch track merged into the record track, when memory allows;
// false when it did not, and what was recorded is still in the take pattern.
bool mergeTakes(SequencerState& state, int pattern, int track) {
    Pattern& takes = state.patternTable[kTakePattern];
    const TrackSlot& record = slotOf(state, pattern, track);
    uint32_t blocks = 0;
    bool anyTake = false;
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& take = takes.track[i];
        if (!take.hasData) continue;
        anyTake = true;
        if (i < kScratchTrack && record.channel != kKeepChannel) setChannel(state, take.firstEvent, record.channel);
        blocks += take.blockCount;
    }
    if (!anyTake) return true;  // the take went straight into the empty track
    // The last merge builds the whole track anew while the old one and its take still exist.
    const uint32_t trackBlocks = record.hasData ? record.blockCount : 0;
    if (blocks + kTakeMergeReserve >= state.freeBlocks || trackBlocks + blocks >= state.freeBlocks) return false;
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& take = takes.track[i];
        if (!take.hasData || take.mute) continue;
        TrackSlot& target = slotOf(state, pattern, track);
        if (!target.hasData) {
            storeChain(state, pattern, track, {take.firstEvent, take.blockCount});
            take.hasData = 0;
            take.blockCount = 0;
            continue;
        }
        if (!mergeChains(state, target.firstEvent, take.firstEvent)) return false;
        storeChain(state, pattern, track % kTracksPerPattern, detachChain(state));
        clearTrack(state, kTakePattern, i);
    }
    return true;
}

// The engine's raw run of records becomes the track's chain, or the scratch track's when
// the track holds data, to be merged with it. Held notes end at stopAt (or the punch-out).
struct KeptRecording {
    bool stored = false;    // false: no room to end the chain
    bool merged = true;     // false: the takes stay in the take pattern for want of memory
    bool placed = true;     // false: what later entries were played in found no room there
};
KeptRecording keepRecording(Transport& transport, int pattern, int track, uint32_t from, uint32_t to,
                            uint32_t stopAt) {
    SequencerState& state = *transport.state;
    KeptRecording kept;
    if (!endChain(state, state.recordWrite)) return kept;
    kept.stored = true;
    const DetachedChain chain = detachChain(state);
    TrackSlot& record = slotOf(state, pattern, track);
    const bool overdub = record.hasData;
    const int targetPattern = overdub ? kTakePattern : pattern;
    const int targetTrack = overdub ? kScratchTrack : track;
    storeChain(state, targetPattern, targetTrack, chain);
    TrackSlot& target = slotOf(state, targetPattern, targetTrack);
    if ((state.punchEnabled.load() || state.recordStartValid) && overdub) eraseRange(state, record, from, to);
    closeHeldNotes(state, target, std::min(to, stopAt));
    // Every pass of a cycle, the last one too, plays on the track's channel.
    if (state.takesMode && record.channel != kKeepChannel) setChannel(state, target.firstEvent, record.channel);
    if (record.quantize) quantizeChain(state, target.firstEvent, record.quantize, transport.quantize);
    if (!state.takesMode) snapEarlyEvents(state, target, state.punchEnabled.load() ? from : kBarOne);
    sortChain(state, target.firstEvent);
    if (!overdub) storeName(record.name, paddedName(transport.mixerOpen ? kMixerDataName : kRecordedName));
    // Each earlier pass of a cycle ended at the right locator.
    const auto takeTick = [&](uint32_t song) {
        return uint32_t(std::max<int64_t>(int64_t(song) - state.recordOffset, 1));
    };
    const uint32_t passEnd = takeTick(state.rightLocator.load());
    for (int i = 0; i < kScratchTrack; ++i) closeHeldNotes(state, state.patternTable[kTakePattern].track[i], passEnd);
    if (state.songMode && !state.editParallel) {
        if (transport.replacing) {
            // A cycle take covers the locators once it has jumped back.
            const bool cycled = state.takesMode && state.takesRecorded.load();
            replaceInEntries(state, pattern, track, state.recordOffset,
                             state.takesMode ? takeTick(state.leftLocator.load()) : from, cycled ? passEnd : stopAt);
        }
        kept.placed = placeInEntries(state, target, pattern, track, state.recordOffset);
        for (int i = 0; i < kScratchTrack; ++i) {
            TrackSlot& take = state.patternTable[kTakePattern].track[i];
            if (take.hasData && !take.mute)
                kept.placed = placeInEntries(state, take, pattern, track, state.recordOffset) && kept.placed;
        }
    }
    kept.merged = mergeTakes(state, pattern, track);
    return kept;
}

// A take that stored nothing leaves the track as it was; one that stored something lets the
// chain a replacing recording held go.
void settleTrackBefore(Transport& transport, bool stored) {
    SequencerState& state = *transport.state;
    Transport::TrackBefore& before = transport.trackBefore;
    if (!before.kept) return;
    before.kept = false;
    EngineHalt engine(state);
    TrackSlot& slot = slotOf(state, before.pattern, before.track);
    if (stored) {
        if (before.chainHeld) returnBlocks(state, blockOf(state, before.slot.firstEvent));
        return;
    }
    if (before.chainHeld && !slot.hasData) {
        slot = before.slot;
        return;
    }
    if (!slot.hasData) {
        slot.channel = before.slot.channel;
        if (before.pattern == state.currentPattern && before.track == state.currentTrack % kTracksPerPattern)
            state.thruChannel = before.slot.channel;
    }
}

// With keepTakes the take pattern keeps what could not be merged until the next recording.
void finishRecording(SequencerState& state, bool keepTakes = false) {
    EngineHalt engine(state);
    if (!keepTakes) clearTakePattern(state);
    state.takesMode = 0;
    state.recording.store(int16_t(0));
    state.punchedIn = 0;
    state.recordStartValid = 0;
    state.recordedSomething.store(uint8_t(0));
}

}  // namespace

void recordToggle(Transport& transport, bool shiftHeld) {
    SequencerState& state = *transport.state;
    if (state.recording.load() || state.recordArmed.load()) {
        endRecording(transport);
        return;
    }
    if (mixerPortDiffers(transport)) return;
    // In song mode the recording goes to the pattern of the entry being played (or edited),
    // at the place within it.
    int pattern = state.currentPattern;
    int entry = -1;
    if (state.songMode && !state.editParallel) {
        entry = state.recordFollowsSong ? state.songEntry.load() : state.songEditEntry;
        pattern = arrangementEntry(state, entry).patternNumber;
    }
    TrackSlot& track = slotOf(state, pattern, state.currentTrack);
    transport.trackBefore = {!track.hasData, false, pattern, state.currentTrack % kTracksPerPattern, track};
    transport.replacing = false;
    state.punchEnabled.store(uint8_t(0));
    {
        // The engine reads these as input arrives, also while stopped.
        EngineHalt engine(state);
        if (!track.hasData) {
            track.channel = kKeepChannel;
            state.thruChannel = kKeepChannel;
        }
        if (state.internalRecordSource) {
            state.thruOn.store(0);
            transport.resetOnStop = false;
            state.clickOn = 0;
        }
        state.recordPattern = int16_t(pattern);
        state.recordOffset = entry < 0 ? 0 : int32_t(entryStart(state, entry)) - int32_t(kBarOne);
    }
    if (state.cycleOn.load()) startTakes(state);
    startWriting(state);
    if (shiftHeld) {
        {
            EngineHalt engine(state);
            state.recordStartPosition = state.position.load();
            state.recordStartValid = 1;
            state.punchTrack = state.currentTrack;
            state.punchSavedMute = track.mute;
            track.mute = 1;
        }
        releaseTrack(transport, state.songMode && state.currentPattern == kParallelPattern ? 1 : 0, state.currentTrack);
    }
    if (!engineRunning(state))
        state.recordArmed.store(uint8_t(1));
    else
        state.recordEnabled.store(uint8_t(1));
}

void endRecording(Transport& transport) {
    SequencerState& state = *transport.state;
    state.recordEnabled.store(uint8_t(0));
    state.recordArmed.store(uint8_t(0));
    state.recordClick = 0;
    storeRecording(transport, state.recordPattern, state.currentTrack);
    keepTakeStep(transport);
}

void storeRecording(Transport& transport, int pattern, int track) {
    SequencerState& state = *transport.state;
    track %= kTracksPerPattern;
    const uint32_t now = state.position.load();
    const bool punched = state.punchedIn || state.recordStartValid;
    int64_t start = kBarOne, end = kLastTick;
    if (state.punchedIn) {
        start = state.leftLocator.load();
        const bool inside = now >= state.leftLocator.load() && now <= state.rightLocator.load();
        end = inside || state.leftLocator.load() > state.rightLocator.load() ? now : state.rightLocator.load();
    }
    if (state.recordStartValid) {
        start = state.recordStartPosition;
        end = now;
    }
    if (punched) {
        start -= state.recordOffset;
        end -= state.recordOffset;
    }
    if (state.punchEnabled.load() || state.recordStartValid) {
        {
            EngineHalt engine(state);
            slotOf(state, pattern, state.punchTrack).mute = state.punchSavedMute;
        }
        if (end < start) {
            settleTrackBefore(transport, false);
            finishRecording(state);
            return;
        }
    }
    const uint32_t from = uint32_t(std::max<int64_t>(start, 0));
    const uint32_t to = uint32_t(std::max<int64_t>(end, 0));
    if (!state.recordedSomething.load()) {
        if (punched) {
            EngineHalt engine(state);
            eraseRange(state, slotOf(state, pattern, track), from, to);
        }
        settleTrackBefore(transport, false);
        finishRecording(state);
        return;
    }

    state.currentPattern = int16_t(pattern);
    state.songPattern.store(uint8_t(pattern));
    if (state.sysexOpen) {
        showMessage(transport, kSysexIncompleteMessage, MessageIcon::error);
        settleTrackBefore(transport, false);
        finishRecording(state);
        return;
    }
    const uint32_t stopAt = uint32_t(std::clamp<int64_t>(int64_t(now) - state.recordOffset, 1, kLastTick));
    KeptRecording kept;
    {
        EngineHalt engine(state);
        kept = keepRecording(transport, pattern, track, from, to, stopAt);
    }
    settleTrackBefore(transport, kept.stored);
    if (!kept.stored || !kept.merged) showMessage(transport, kNoMemoryLeftMessage, MessageIcon::error);
    if (!kept.placed) showMessage(transport, kTakeNotPlacedMessage, MessageIcon::error);
    const uint32_t sysexBytes = state.sysexBytesReceived.load();
    const uint16_t sysexChunks = state.sysexMessagesRecorded;
    finishRecording(state, kept.stored && !kept.merged);
    if (kept.stored && sysexBytes >= 1) {
        const std::string report = "SYSEX recorded!\n" + std::to_string(sysexBytes) + " bytes in " +
                                   std::to_string(sysexChunks) + " chunks";
        showMessage(transport, report.c_str(), MessageIcon::information);
    }
}

void dropLastTake(Transport& transport) {
    SequencerState& state = *transport.state;
    if (!state.takesMode) return;
    for (int i = int(state.takeIndex) - 1; i >= 0; --i) {
        TrackSlot& take = state.patternTable[kTakePattern].track[i];
        if (!take.hasData || take.mute) continue;
        take.mute = 1;
        releaseTrack(transport, 2, i);
        return;
    }
}

void setInternalRecording(Transport& transport, bool on, uint8_t source) {
    SequencerState& state = *transport.state;
    EngineHalt engine(state);  // the engine reads these as input arrives and as it plays
    if (on) {
        if (!state.internalRecordSource)
            transport.internalSaved = {state.thruOn.load(), transport.resetOnStop, state.clickOn};
        state.thruOn.store(0);
        transport.resetOnStop = false;
        state.clickOn = 0;
        state.internalRecordSource = source;
        return;
    }
    if (state.internalRecordSource) restoreInternalSaved(transport);
    state.internalRecordSource = 0;
}
