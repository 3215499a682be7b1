#include "functions/check_track/check_track.h"

#include "driver/state/engine_lock.h"
#include "driver/state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"

namespace {

constexpr uint32_t kAddedNoteOffReserve = 3;
constexpr uint8_t kAddedNoteOffVelocity = 64;

void addMissingNoteOffs(SequencerState& state, TrackSlot& slot) {
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p) || findNoteOff(state, p).found) continue;
        if (state.freeBlocks <= kAddedNoteOffReserve) return;
        EventRecord off{};
        off.setTick(p->tick());
        off.setStatus(uint8_t(0x80 | (p->status() & 0x0F)));
        off.setData1(p->data1());
        off.setData2(kAddedNoteOffVelocity);
        const EventRecord record[] = {off};
        EventRecord* at = nextSlot(state, p);
        const int taken = insertRecords(state, at, record);
        if (taken < 0) return;
        slot.blockCount = uint16_t(slot.blockCount + taken);
        p = at;
    }
}

void removeOrphanNoteOffs(SequencerState& state, TrackSlot& slot) {
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p);) {
        if (isNoteOff(p) && !findNoteOn(state, p).found) {
            // The next event moves up into p's place.
            if (deleteEvent(state, p)) --slot.blockCount;
        } else {
            p = nextEvent(state, p);
        }
    }
}

bool comparable(const EventRecord* p) { return p->status() != kStatusSysex && !isNoteOff(p); }

bool sameEvent(const EventRecord* e, const EventRecord* f, bool ownChannel) {
    const bool sameStatus = ownChannel ? (e->status() & 0xF0) == (f->status() & 0xF0) : e->status() == f->status();
    return sameStatus && e->data1() == f->data1();
}

void removeDuplicates(SequencerState& state, TrackSlot& slot) {
    const bool ownChannel = slot.channel != kKeepChannel && slot.channel < 16;
    EventRecord* const first = slot.firstEvent;
    EventRecord* e = findChainEnd(state, first);
    while (e != first) {
        e = prevEvent(state, e);
        if (!startsEvent(e)) break;  // walked past the first record
        if (!comparable(e)) continue;
        bool duplicate = false;
        for (EventRecord* f = e; f != first;) {
            f = prevEvent(state, f);
            if (!startsEvent(f) || f->tick() != e->tick()) break;
            if (comparable(f) && sameEvent(e, f, ownChannel)) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) continue;
        EventRecord* before = e == first ? nullptr : prevEvent(state, e);
        if (isNoteOn(e)) {
            const NoteOffSearch off = findNoteOff(state, e);
            if (off.found && deleteEvent(state, off.position)) --slot.blockCount;
        }
        slot.blockCount = uint16_t(slot.blockCount - deleteGroup(state, e));
        if (!before) break;
        e = nextEvent(state, before);
    }
}

}  // namespace

void checkTrack(SequencerState& state, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return;
    requestTrackRelease(state, pattern, track);
    {
        EngineHalt halt(state);
        addMissingNoteOffs(state, slot);
        removeOrphanNoteOffs(state, slot);
        removeDuplicates(state, slot);
    }
    resynchronise(state);
}
