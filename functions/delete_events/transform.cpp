#include <algorithm>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "functions/delete_events/delete_events.h"
#include "song/chain.h"
#include "song/song_structure.h"

namespace {

uint8_t processed(int value, char op, int amount) {
    const int result = op == '+' ? value + amount : op == '-' ? value - amount : value * amount / 100;
    return uint8_t(std::clamp(result, 0, 127));
}

void setChannel(EventRecord* p, int channel) { p->setStatus(uint8_t((p->status() & 0xF0) | channel)); }

// partner: the note-off of a note-on, or null.
void transformEvent(const TransformResult& result, EventRecord* p, EventRecord* partner) {
    const bool noteOn = isNoteOn(p);
    if (result.channel != kKeepValue) {
        setChannel(p, result.channel);
        if (partner) setChannel(partner, result.channel);
    }
    const uint8_t d1 = p->data1();
    const uint8_t d2 = p->data2();
    if (result.data1 != kKeepValue) {
        const uint8_t value = uint8_t(result.data1 == kSwapValue ? d2 : result.data1);
        p->setData1(value);
        if (partner) partner->setData1(value);
    }
    if (result.data2 != kKeepValue) {
        int value = result.data2 == kSwapValue ? d1 : result.data2;
        if (noteOn && value == 0) value = 1;  // a note-on of velocity 0 would end the note
        p->setData2(uint8_t(value));
    }
    if (result.type >= 2) p->setStatus(uint8_t(result.type * 16 + (p->status() & 0x0F) + 0x60));
    if (result.value1 != kNoProcess) {
        p->setData1(processed(p->data1(), result.operator1, result.value1));
        if (partner) partner->setData1(processed(partner->data1(), result.operator1, result.value1));
    }
    if (result.value2 != kNoProcess) {
        // A note-on processed to 0 stays a note; a velocity-0 note-on is a note-off and stays one.
        const bool noteOnBefore = isNoteOn(p);
        uint8_t value = processed(p->data2(), result.operator2, result.value2);
        if (value == 0 && noteOnBefore) value = 1;
        p->setData2(value);
    }
}

}  // namespace

void transform(SequencerState& state, const EventCondition& condition, const TransformResult& result, uint32_t from,
               uint32_t to, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return;
    // Where note-ons meet the condition, their note-offs change with them, not on their own.
    // All Events differs from All Chan Events only in texts and sysex, which never change.
    const bool notesMeet = condition.type == kTypeAllEvents || condition.type == kTypeAllChanEvents ||
                           (condition.type == kTypeNote && condition.data2To > 0);
    const NotePairs pairs(state, slot.firstEvent);
    {
        EngineHalt halt(state);
        for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
            if (p->tick() < from || p->tick() >= to) continue;
            if (p->status() == kStatusSysex || p->status() == kStatusText) continue;
            if (notesMeet && isNoteOff(p)) continue;
            const NoteOffSearch off = isNoteOn(p) ? pairs.find(p) : NoteOffSearch{nullptr, false};
            if (!meetsCondition(condition, p, &off)) continue;
            transformEvent(result, p, off.found ? off.position : nullptr);
        }
        // Notes of new keys or channels may end where other notes of them begin.
        orderNoteOffs(state, slot.firstEvent);
    }
    // After the change: a sounding note whose note-off changed would hang, also one the
    // engine started while the change waited for it.
    requestTrackRelease(state, pattern, track);
}
