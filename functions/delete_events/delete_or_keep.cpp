/*
 * Deletes or keeps events by copying the surviving events of a track into a new chain and storing
 * it in place of the old one. deleteOrKeep copies, sorts, swaps the chain in under EngineHalt,
 * then resynchronises the engine. deleteInRange is its delete form.
 */
#include <cstring>

#include "state/engine_lock.h"
#include "functions/delete_events/delete_events.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

bool isMessageEvent(const EventRecord* p) { return p->status() == kStatusSysex || p->status() == kStatusText; }

}  // namespace

const char* eventFunctionRefusal(SequencerState& state, int pattern, int track) {
    // Needs the track's block count plus 3 free blocks, one more than deleteOrKeep's own check. A
    // track of 10 blocks needs 13.
    const bool roomy = state.freeBlocks >= uint32_t(trackSlot(state, pattern, track).blockCount) + 3;
    return roomy ? nullptr : kNotEnoughMemoryText;
}

bool deleteOrKeep(SequencerState& state, const EventCondition& condition, bool keep, uint32_t from, uint32_t to,
                  int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    // An empty track counts as success.
    if (!slot.hasData || !slot.firstEvent) return true;
    if (!hasFreeBlocks(state, uint32_t(slot.blockCount) + 2)) return false;
    const NotePairs pairs(state, slot.firstEvent);
    EventRecord* write = beginChain(state);
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
        // Note-offs are copied only with their note-on's pair, so a deleted note loses its
        // note-off and a kept one keeps it.
        if (isNoteOff(p)) continue;  // they go with their note-ons
        // The range is half-open. An event outside it never meets the condition, so delete keeps
        // it and keep removes it.
        const bool inRange = p->tick() >= from && p->tick() < to;
        NoteOffSearch off{nullptr, false};
        if (isNoteOn(p)) off = pairs.find(p);
        const bool meets = inRange && meetsCondition(condition, p, isNoteOn(p) ? &off : nullptr);
        if (meets != keep) continue;
        // Statuses above 0xEF other than sysex and text are not copied by either delete or keep.
        if (!isNoteOn(p) && !isMessageEvent(p) && p->status() > 0xEF) continue;
        write = appendEvent(state, write, p);
        // The paired note-off is appended straight after its note-on, and sortChain below puts the
        // chain back into tick order.
        if (off.found) write = appendRecord(state, write, *off.position);
    }
    if (!endChain(state, write)) return false;
    const DetachedChain chain = detachChain(state);
    sortChain(state, chain.first);
    {
        EngineHalt halt(state);
        // A muted track stays muted with its new chain.
        const uint8_t mute = slot.mute;
        storeChain(state, pattern, track, chain);
        slot.mute = mute;
    }
    resynchronise(state);
    return true;
}

bool deleteInRange(SequencerState& state, EventCondition condition, uint32_t from, uint32_t to, int pattern,
                   int track) {
    if (condition.type == kTypeAllEvents || condition.type == kTypeAllChanEvents)
        condition.length = LengthCondition::ignore;
    return deleteOrKeep(state, condition, false, from, to, pattern, track);
}
