/*
 * Copies, extracts and merges tracks held in the sequencer's block pool. Each operation first
 * checks for the free blocks it needs, builds the new chain with beginChain, the append calls and
 * endChain, then detaches it, and only then stores it under an engine halt, resynchronising once
 * the halt is over. mergeCopiedPart chains copyPart and mergeTracks through scratch track 1 and
 * clears that track again when the merge fails.
 */
#include "functions/track_copy/track_copy.h"

#include <cstring>

#include "state/engine_lock.h"
#include "files/pattern_track_files.h"
#include "functions/delete_events/delete_events.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"

namespace {

constexpr char kPartName[] = "   part   ";

TrackSlot& slotOf(SequencerState& state, TrackRef ref) { return trackSlot(state, ref.pattern, ref.track); }

// A track without data counts as zero blocks, whatever its blockCount holds.
uint32_t blocksOf(const TrackSlot& slot) { return slot.hasData ? slot.blockCount : 0; }

// The stored chain of a track, or an end record standing in for none.
EventRecord* chainOf(TrackSlot& slot) {
    static EventRecord noChain{{0, 0, 0, 0, 0, kStatusEndOfTrack}};
    return slot.hasData && slot.firstEvent ? slot.firstEvent : &noChain;
}

// The new chain becomes the track's, with the settings of `from` and the name, all while
// the engine is halted.
void attach(SequencerState& state, TrackRef ref, DetachedChain chain, const TrackSlot& from, const char* name) {
    {
        EngineHalt halt(state);
        storeChain(state, ref.pattern, ref.track, chain);
        TrackSlot& to = slotOf(state, ref);
        copyTrackSettings(from, to);
        // The whole width of the name field is copied, not a string up to its terminator.
        std::memcpy(to.name, name, sizeof to.name);
    }
    resynchronise(state);
}

// Channel and play-time parameters written into the events; the channel only when the two
// tracks play on different channels.
void freezeForMerge(SequencerState& state, TrackSlot& slot, bool channelsDiffer) {
    const uint8_t channel = slot.channel;
    if (!channelsDiffer) slot.channel = kKeepChannel;
    writeTrackParameters(state, slot);
    // Afterwards, with differing channels the slot holds kKeepChannel because its events now carry
    // the channel; with equal channels it gets its saved channel back.
    slot.channel = channelsDiffer ? kKeepChannel : channel;
}

}  // namespace

const char* copyTrackRefusal(SequencerState& state, TrackRef source, TrackRef destination) {
    const TrackSlot& from = trackSlot(state, source.pattern, source.track);
    const TrackSlot& to = trackSlot(state, destination.pattern, destination.track);
    if (!from.hasData) return kNoDataOnTrackMessage;
    if (source.pattern == destination.pattern && source.track == destination.track) return kCantCopyToSourceTrack;
    // Worked: a 10-block source onto a 4-block track needs 4 + 20 + 5 = 29 < free, so at least 30
    // free blocks; onto an empty track 12 free blocks suffice.
    const bool roomy = to.hasData ? uint32_t(to.blockCount) + 2u * from.blockCount + 5u < state.freeBlocks
                                  : state.freeBlocks >= uint32_t(from.blockCount) + 2u;
    return roomy ? nullptr : kNotEnoughMemoryText;
}

void copyTrackSettings(const TrackSlot& from, TrackSlot& to) {
    to.channel = from.channel;
    to.port = from.port;
    to.velocity = from.velocity;
    to.quantize = from.quantize;
    to.mute = from.mute;
    to.transpose = from.transpose;
    to.loopEnd = from.loopEnd;
    to.delay = from.delay;
    to.compress = from.compress;
}

bool copyWholeTrack(SequencerState& state, TrackRef source, TrackRef destination) {
    TrackSlot& from = slotOf(state, source);
    // Worked: a 10-block source needs 11 free blocks; a source without data needs 1.
    if (!hasFreeBlocks(state, blocksOf(from) + 1)) return false;
    EventRecord* write = beginChain(state);
    for (EventRecord* p = chainOf(from); !isChainEnd(p); p = nextEvent(state, p)) write = appendEvent(state, write, p);
    if (!endChain(state, write)) return false;
    attach(state, destination, detachChain(state), from, from.name);
    return true;
}

bool copyPart(SequencerState& state, const PartCopy& copy) {
    // Returns true, as if done, so reversed locators are no failure to the caller.
    if (copy.right < copy.left) return true;
    TrackSlot& from = slotOf(state, copy.source);
    // Extract rebuilds the source as well, after the copy has taken its blocks.
    const uint32_t needed = copy.mode == CopyMode::extract ? 2 * blocksOf(from) + 3 : blocksOf(from) + 1;
    if (!hasFreeBlocks(state, needed)) return false;
    const uint32_t left = uint32_t(copy.left);
    const uint32_t right = uint32_t(copy.right);
    const NotePairs pairs(state, chainOf(from));
    EventRecord* write = beginChain(state);
    EventRecord* p = chainOf(from);
    while (!isChainEnd(p) && p->tick() < left) p = nextEvent(state, p);
    for (; !isChainEnd(p) && p->tick() < right; p = nextEvent(state, p)) {
        const uint8_t status = p->status();
        if (isNoteOn(p)) {
            // Each note-on is written with its note-off straight after it, which can put the new
            // chain out of tick order; sortChain below restores that order.
            write = appendRecord(state, write, *p);
            const NoteOffSearch off = pairs.find(p);
            if (!off.found) continue;
            EventRecord end = *off.position;
            // Worked: with right at 768, a note-off at 800 is written at 767.
            if (end.tick() >= right) end.setTick(right - 1);
            write = appendRecord(state, write, end);
        } else if (!isNoteOff(p) && ((status >= 0xA0 && status <= kStatusSysex) || status == kStatusText)) {
            write = appendEvent(state, write, p);
        }
    }
    if (!endChain(state, write)) return false;
    const DetachedChain chain = detachChain(state);
    sortChain(state, chain.first);
    attach(state, copy.destination, chain, from, kPartName);
    // The source is trimmed only after the part has been attached, over the same left and right.
    if (copy.mode == CopyMode::extract)
        deleteInRange(state, extractCondition(), left, right, copy.source.pattern, copy.source.track);
    return true;
}

bool mergeTracks(SequencerState& state, TrackRef source, TrackRef destination, bool freeze) {
    TrackSlot& from = slotOf(state, source);
    TrackSlot& to = slotOf(state, destination);
    // Worked: tracks of 6 and 4 blocks need 12 free blocks.
    if (!hasFreeBlocks(state, blocksOf(from) + blocksOf(to) + 2)) return false;
    if (freeze) {
        // Both tracks may be playing: their events and parameters change with the engine halted.
        EngineHalt halt(state);
        const bool channelsDiffer = from.channel != to.channel;
        freezeForMerge(state, from, channelsDiffer);
        freezeForMerge(state, to, channelsDiffer);
    }
    if (!mergeChains(state, chainOf(from), chainOf(to))) return false;
    const DetachedChain chain = detachChain(state);
    const bool portsDiffer = from.port != to.port;
    const uint8_t mute = to.mute;
    {
        EngineHalt halt(state);
        // Clearing the source and storing the merged chain share one halt, so the engine never
        // plays the events from both tracks at once.
        clearTrack(state, source.pattern, source.track);
        storeChain(state, destination.pattern, destination.track, chain);
        to.mute = mute;
        if (freeze && portsDiffer) to.port = 0;
    }
    resynchronise(state);
    return true;
}

bool mergeCopiedPart(SequencerState& state, const PartCopy& copy, bool freeze) {
    const uint32_t source = blocksOf(slotOf(state, copy.source));
    const uint32_t destination = blocksOf(slotOf(state, copy.destination));
    const uint32_t extract = copy.mode == CopyMode::extract ? source + 2 : 0;
    // The part in scratch track 1, then the merged chain beside both.
    if (!hasFreeBlocks(state, 2 * source + destination + 3 + extract)) return false;
    PartCopy toScratch = copy;
    toScratch.destination = kScratchTrack1;
    if (!copyPart(state, toScratch)) return false;
    const bool merged = mergeTracks(state, kScratchTrack1, copy.destination, freeze);
    // The part is still in scratch track 1; clearing it keeps the scratch tracks empty between
    // copies.
    if (!merged) {
        EngineHalt halt(state);
        clearTrack(state, kScratchTrack1.pattern, kScratchTrack1.track);
    }
    return merged;
}
