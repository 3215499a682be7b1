#include "functions/modify_track/modify_track.h"

#include <algorithm>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

void setChannel(EventRecord* p, int channel) { p->setStatus(uint8_t((p->status() & 0xF0) | channel)); }

void transpose(EventRecord* p, int steps) { p->setData1(uint8_t(std::clamp(p->data1() + steps, 0, 127))); }

void modifyNote(SequencerState& state, const ModifyTrackSettings& s, const QuantizeSettings& quantize,
                QuantizeCarry& carry, EventRecord* on, EventRecord* off) {
    if (s.channelOn) {
        setChannel(on, s.channel);
        if (off) setChannel(off, s.channel);
    }
    if (s.quantizeOn) {
        undoShift(state, on);
        if (s.quantize != kNoQuantize) quantizeNote(state, quantize, s.quantize, on, carry);
    }
    if (s.compressOn) on->setData2(uint8_t(((on->data2() - 64) >> s.compress) + 64));
    // Never below 1: a note-on of velocity 0 would end the note instead.
    if (s.velocityOn) on->setData2(uint8_t(std::clamp(on->data2() + s.velocity, 1, 127)));
    if (s.transposeOn) {
        transpose(on, s.transpose);
        if (off) transpose(off, s.transpose);
    }
}

}  // namespace

void modifyTrack(SequencerState& state, const ModifyTrackSettings& settings, const QuantizeSettings& quantize,
                 uint32_t from, uint32_t to, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return;
    QuantizeCarry carry;
    const NotePairs pairs(state, slot.firstEvent);
    {
        EngineHalt halt(state);
        for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
            if (p->tick() < from || p->tick() >= to) continue;
            if (isNoteOn(p)) {
                const NoteOffSearch off = pairs.find(p);
                modifyNote(state, settings, quantize, carry, p, off.found ? off.position : nullptr);
            } else if (p->status() >= 0xA0 && p->status() <= 0xEF) {
                if (settings.channelOn) setChannel(p, settings.channel);
                if (settings.transposeOn && (p->status() & 0xF0) == 0xA0) transpose(p, settings.transpose);
            }
        }
        // Sorting ends with the order of notes at one tick; a transposition or a new channel
        // may need that order alone.
        if (settings.quantizeOn) sortChain(state, slot.firstEvent);
        else orderNoteOffs(state, slot.firstEvent);
    }
    // After the change: the engine silences what it sounded, also a note it started while
    // the change waited for it.
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
}
