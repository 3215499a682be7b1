#include "functions/check_track/check_track.h"

#include <array>
#include <unordered_set>
#include <vector>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"

namespace {

constexpr uint32_t kAddedNoteOffReserve = 3;
constexpr uint8_t kAddedNoteOffVelocity = 64;

// One count per channel and note.
using NoteCounts = std::array<int, 16 * 128>;
int& countOf(NoteCounts& counts, const EventRecord* p) { return counts[(p->status() & 0x0F) * 128 + p->data1()]; }

// Each note-on whose note-off search runs to the end of the chain, in chain order. Walking
// back, a count per note of the note-offs still open tells at once what the search finds.
std::vector<EventRecord*> noteOnsWithoutNoteOff(const SequencerState& state, EventRecord* first) {
    std::vector<EventRecord*> missing;
    NoteCounts open{};
    EventRecord* end = findChainEnd(state, first);
    for (EventRecord* p = end; p != first;) {
        p = prevEvent(state, p);
        if (isNoteOff(p)) {
            ++countOf(open, p);
        } else if (isNoteOn(p)) {
            int& offs = countOf(open, p);
            if (offs > 0) --offs;
            else missing.push_back(p);
        }
    }
    return {missing.rbegin(), missing.rend()};
}

// As many of them as fit in the blocks the pool can spare beyond 3.
void addMissingNoteOffs(SequencerState& state, TrackSlot& slot, CheckTrackReport& report) {
    std::vector<EventRecord*> missing = noteOnsWithoutNoteOff(state, slot.firstEvent);
    if (missing.empty()) return;
    const uint32_t spareBlocks = state.freeBlocks > kAddedNoteOffReserve ? state.freeBlocks - kAddedNoteOffReserve : 0;
    const size_t room = size_t(spareBlocks) * kRecordsPerBlock;
    if (missing.size() > room) {
        report.notesLeftUnpaired = int(missing.size() - room);
        missing.resize(room);
    }
    std::vector<EventRecord> offs;
    offs.reserve(missing.size());
    for (const EventRecord* on : missing) {
        EventRecord off{};
        off.setTick(on->tick());
        off.setStatus(uint8_t(0x80 | (on->status() & 0x0F)));
        off.setData1(on->data1());
        off.setData2(kAddedNoteOffVelocity);
        offs.push_back(off);
    }
    const int taken = insertAfterEach(state, slot.firstEvent, missing, offs);
    if (taken < 0) {
        report.notesLeftUnpaired += int(missing.size());
        return;
    }
    slot.blockCount = uint16_t(slot.blockCount + taken);
    report.noteOffsAdded = int(missing.size());
}

// Note-offs whose note-on search runs to the start of the chain; once one goes it no longer
// closes an earlier note, so a count per note of the note-ons still open tells.
void removeOrphanNoteOffs(SequencerState& state, TrackSlot& slot, CheckTrackReport& report) {
    NoteCounts open{};
    const int released = removeEvents(state, slot.firstEvent, [&open, &report](EventRecord* p) {
        if (isNoteOn(p)) ++countOf(open, p);
        if (!isNoteOff(p)) return false;
        int& ons = countOf(open, p);
        if (ons == 0) {
            ++report.orphansRemoved;
            return true;
        }
        --ons;
        return false;
    });
    slot.blockCount = uint16_t(slot.blockCount - released);
}

bool comparable(const EventRecord* p) { return p->status() != kStatusSysex && !isNoteOff(p); }

bool sameEvent(const EventRecord* e, const EventRecord* f, bool ownChannel) {
    const bool sameStatus = ownChannel ? (e->status() & 0xF0) == (f->status() & 0xF0) : e->status() == f->status();
    return sameStatus && e->data1() == f->data1();
}

// The note-off of a note-on among the events still there.
EventRecord* noteOffAmong(const SequencerState& state, EventRecord* noteOn,
                          const std::unordered_set<EventRecord*>& gone) {
    int open = 1;
    for (EventRecord* q = nextEvent(state, noteOn); !isChainEnd(q); q = nextEvent(state, q)) {
        if (gone.count(q) || q->data1() != noteOn->data1() || (q->status() & 0x0F) != (noteOn->status() & 0x0F))
            continue;
        if (isNoteOn(q)) ++open;
        else if (isNoteOff(q) && --open == 0) return q;
    }
    return nullptr;
}

// From the back: an event agreeing with an earlier one of its tick goes, a note-on with its
// note-off, so that of equal events the first stays.
void removeDuplicates(SequencerState& state, TrackSlot& slot, CheckTrackReport& report) {
    const bool ownChannel = slot.channel != kKeepChannel;
    EventRecord* const first = slot.firstEvent;
    std::unordered_set<EventRecord*> gone;
    for (EventRecord* e = findChainEnd(state, first); e != first;) {
        e = prevEvent(state, e);
        if (!comparable(e)) continue;
        for (EventRecord* f = e; f != first;) {
            f = prevEvent(state, f);
            if (f->tick() != e->tick()) break;
            if (!comparable(f) || !sameEvent(e, f, ownChannel)) continue;
            if (isNoteOn(e))
                if (EventRecord* off = noteOffAmong(state, e, gone)) gone.insert(off);
            gone.insert(e);
            ++report.duplicatesRemoved;
            break;
        }
    }
    if (gone.empty()) return;
    const int released = removeEvents(state, first, [&gone](EventRecord* p) { return gone.count(p) != 0; });
    slot.blockCount = uint16_t(slot.blockCount - released);
}

}  // namespace

CheckTrackReport checkTrack(SequencerState& state, int pattern, int track) {
    CheckTrackReport report;
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return report;
    {
        EngineHalt halt(state);
        addMissingNoteOffs(state, slot, report);
        removeOrphanNoteOffs(state, slot, report);
        removeDuplicates(state, slot, report);
    }
    // After the change: a note whose note-off went away would hang, also one the engine
    // started while the change waited for it.
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
    return report;
}
