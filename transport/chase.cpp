/*
 * Builds the chase table and posts a request for the engine to send it. The table holds the last
 * program, bank, volume, reverb, chorus, pan, expression and pitch bend before a song tick, for
 * each port and channel. computeChase resets every entry's tick to -1 and picks the patterns that
 * sound up to that point. scanPattern then walks their track chains and keeps, per slot, the event
 * with the latest song tick.
 */
#include "transport/chase.h"

#include "song/arrangement.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"

namespace {

// Slots of one channel's chase row; none marks events that are not chased.
enum ChaseSlot { program, bankMsb, bankLsb, volume, reverb, chorus, pan, expression, pitchBend, none };

ChaseSlot slotOf(const EventRecord& r) {
    switch (r.status() & 0xF0) {
        case 0xC0:
            return program;
        case 0xE0:
            return pitchBend;
        case 0xB0:
            switch (r.data1()) {
                case 0: return bankMsb;
                case 32: return bankLsb;
                case 7: return volume;
                case 91: return reverb;
                case 93: return chorus;
                case 10: return pan;
                case 11: return expression;
                default: return none;
            }
        default:
            return none;
    }
}

// Events of the pattern's tracks at pattern ticks before `end`, placed in song time by
// adding `offset`. Later events replace earlier ones.
void scanPattern(SequencerState& state, const Pattern& pattern, uint32_t end, int32_t offset, uint32_t muteMask) {
    for (int i = 0; i < kTracksPerPattern; ++i) {
        const TrackSlot& slot = pattern.track[i];
        // Skips empty and muted tracks, and tracks whose bit is set in the arrangement entry's
        // muteMask.
        if (!slot.hasData || !slot.firstEvent || slot.mute || (muteMask >> i) & 1) continue;
        // Any non-zero port counts as port B.
        const int port = slot.port ? 1 : 0;
        for (EventRecord* r = slot.firstEvent; !isChainEnd(r) && r->tick() < end; r = nextEvent(state, r)) {
            const ChaseSlot item = slotOf(*r);
            if (item == none) continue;
            // A track channel below 16 replaces the event's own channel, e.g. channel 3 turns 0xC1
            // into 0xC3.
            const int channel = slot.channel < 16 ? slot.channel : r->status() & 0x0F;
            ChaseItem& stored = state.chase[port][channel][item];
            const int32_t songTick = int32_t(r->tick()) + offset;
            // An event earlier than the stored one is skipped. An equal tick replaces it, so
            // within one chain the later event wins.
            if (songTick < stored.tick) continue;
            stored.tick = songTick;
            stored.status = uint8_t((r->status() & 0xF0) | channel);
            // Program changes keep their one data byte; controllers and pitch bend keep the second
            // (the value, or the bend's MSB).
            stored.value = item == program ? r->data1() : r->data2();
        }
    }
}

}  // namespace

void computeChase(SequencerState& state, uint32_t t, int entry, const Pattern* pattern) {
    // Tick -1 marks an empty slot; any event at song tick 0 or later beats it.
    for (auto& port : state.chase)
        for (auto& channel : port)
            for (ChaseItem& item : channel) item.tick = -1;
    if (state.songMode) {
        // Walks from the entry holding t back to entry 0. The entry holding t is scanned up to t
        // in pattern time, earlier ones up to their end.
        for (int e = entry; e >= 0; --e) {
            const ArrangementEntry& arranged = arrangementEntry(state, e);
            if (!arranged.pattern) continue;
            const uint32_t end = e == entry ? patternTime(state, t, e) : patternTime(state, arranged.end, e);
            // Pattern ticks are shifted by the entry's start less kBarOne; entry 0 keeps its ticks
            // unchanged.
            const int32_t offset = e == 0 ? 0 : int32_t(entryStart(state, e)) - int32_t(kBarOne);
            scanPattern(state, *arranged.pattern, end, offset, arranged.muteMask);
        }
        const ArrangementEntry& parallel = arrangementEntry(state, kParallelEntry);
        // The parallel pattern runs in song time, so it is scanned up to t with no offset.
        if (parallel.pattern) scanPattern(state, *parallel.pattern, t, 0, parallel.muteMask);
    } else if (pattern) {
        scanPattern(state, *pattern, t, 0, 0);
    }
    // Posted last, once the table is full, since the engine sends whatever the table holds.
    state.chaseSendRequest.store(uint8_t(1));
}
