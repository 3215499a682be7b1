#include "files/midi_import_conductor.h"

#include <algorithm>

#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "song/timebase.h"

namespace {

EventRecord tempoRecord(uint32_t tick, int tempo) {
    EventRecord record{};
    record.bytes[0] = uint8_t(tempo);
    record.setTick(tick);
    record.setStatus(kStatusTempo);
    return record;
}

EventRecord signatureRecord(uint32_t tick, Signature signature) {
    EventRecord record{};
    record.bytes[0] = uint8_t(signature.numerator);
    record.bytes[1] = uint8_t(signature.denominator);
    record.setTick(tick);
    record.setStatus(kStatusSignature);
    return record;
}

// Frees the chain and gives it one block holding `record`; false when the pool cannot
// spare the block without reaching the chunk being written.
bool renewChain(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                ConductorHeader& header, const EventRecord& record) {
    if (!tailHasRoom(state, writer, 1 > header.blockCount ? 1 - header.blockCount : 0)) {
        conductor.memoryShort = true;
        return false;
    }
    return makeOneEventChain(state, header, record);
}

// Inserts record at `at` and leaves `at` on the slot after it.
bool insertConductorEvent(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                          ConductorHeader& header, EventRecord*& at, const EventRecord& record) {
    if (!tailHasRoom(state, writer, 1)) {
        conductor.memoryShort = true;
        return false;
    }
    SlotChange change = insertSlot(state, at);
    if (!change.ok) {
        conductor.memoryShort = true;
        return false;
    }
    if (change.blockCountChanged) ++header.blockCount;
    *at = record;
    at = nextSlot(state, at);
    header.playEvent = header.firstEvent;
    return true;
}

void deleteToEnd(SequencerState& state, ConductorHeader& header, EventRecord* from) {
    while (!isChainEnd(from))
        if (deleteEvent(state, from)) --header.blockCount;
    header.playEvent = header.firstEvent;
}

// The signature track's first event at or after the current entry's start is where the
// file's signatures begin. When the entry does not start on a bar line of the old
// signatures, they begin at the next bar line and the user is told.
EventRecord* signatureStart(SequencerState& state, ConductorImport& conductor) {
    uint32_t start = conductor.signatureOffset + kBarOne;
    EventRecord* last = findLastAtOrBefore(state, state.signatureTrack.firstEvent, start);
    if (isChainEnd(last) || last->tick() >= start) return last;
    uint32_t bar = uint32_t(barLength(signatureOf(*last)));
    uint32_t barLine = last->tick() + (start - last->tick() + bar - 1) / bar * bar;
    if (barLine != start) {
        conductor.messages.push_back({kTimeShiftMessage, MessageIcon::exclamation});
        conductor.signatureOffset = barLine - kBarOne;
    }
    return nextSlot(state, last);
}

void placeSignature(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                    Signature signature, uint32_t tick) {
    ConductorHeader& chain = state.signatureTrack;
    bool first = !conductor.firstSignatureSeen;
    conductor.firstSignatureSeen = true;
    if (first && !conductor.keepOld) {
        // The file's first signature holds from bar 1, whatever its own position.
        if (!renewChain(state, conductor, writer, chain, signatureRecord(kBarOne, signature))) return;
        if (EventRecord* song = state.defaultSignature.firstEvent) {
            song->bytes[0] = uint8_t(signature.numerator);
            song->bytes[1] = uint8_t(signature.denominator);
        }
        conductor.signatureInsert = nextSlot(state, chain.firstEvent);
        return;
    }
    if (first) {
        if (!chain.firstEvent && !renewChain(state, conductor, writer, chain, signatureRecord(kBarOne, kDefaultSignature)))
            return;
        conductor.signatureInsert = signatureStart(state, conductor);
        deleteToEnd(state, chain, conductor.signatureInsert);
    }
    uint32_t at = tick + conductor.signatureOffset;
    if (!conductor.signatureInsert || at > kLastTick) return;
    if (insertConductorEvent(state, conductor, writer, chain, conductor.signatureInsert, signatureRecord(at, signature)))
        state.signatureTrackOn = 1;
}

}  // namespace

ConductorImport startConductorImport(SequencerState& state, TimebaseSettings& timebase,
                                     std::vector<MidiFileMessage>& messages, bool keepOld, bool loadConductor) {
    uint32_t offset = 0;
    if (keepOld) {
        uint32_t entryStart = arrangementEntry(state, int(state.songEntry.load()) - 1).end;
        offset = entryStart > kBarOne ? entryStart - kBarOne : 0;
    }
    return ConductorImport{timebase, messages, keepOld, loadConductor, offset, offset};
}

void startChunkConductor(ConductorImport& conductor) {
    conductor.firstTempoSeen = false;
    conductor.firstSignatureSeen = false;
    conductor.tempoInsert = nullptr;
    conductor.signatureInsert = nullptr;
}

void importTempo(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                 uint32_t microseconds, uint32_t tick) {
    if (microseconds == 0) return;
    // Rounded: a file's microseconds are themselves a rounding of the tempo it means.
    int tempo = int(std::clamp<uint32_t>((60000000 + microseconds / 2) / microseconds, 1, kMaxImportedTempo));
    uint32_t at = tick + conductor.tempoOffset;
    if (at > kLastTick) return;
    ConductorHeader& chain = state.tempoTrack;
    bool first = !conductor.firstTempoSeen;
    conductor.firstTempoSeen = true;
    if (first && !conductor.keepOld) {
        // The file's first tempo becomes the song tempo and holds from the start.
        applySongTempo(state, conductor.timebase, tempo * 100);
        if (!renewChain(state, conductor, writer, chain, tempoRecord(0, tempo))) return;
        conductor.tempoInsert = nextSlot(state, chain.firstEvent);
        insertConductorEvent(state, conductor, writer, chain, conductor.tempoInsert, tempoRecord(at, tempo));
        return;
    }
    if (first) {
        // The song's tempo events from the current entry on give way to the file's.
        if (!chain.firstEvent && !renewChain(state, conductor, writer, chain, tempoRecord(0, kDefaultTempo))) return;
        conductor.tempoInsert = findFirstAtOrAfter(state, chain.firstEvent, conductor.tempoOffset + kBarOne);
        deleteToEnd(state, chain, conductor.tempoInsert);
    }
    if (!conductor.tempoInsert) return;
    if (insertConductorEvent(state, conductor, writer, chain, conductor.tempoInsert, tempoRecord(at, tempo)))
        state.tempoTrackOn = 1;
}

void importSignature(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                     uint8_t numerator, uint8_t exponent, uint32_t tick) {
    Signature signature{clampNumerator(numerator), 1 << std::min<int>(exponent, kMaxDenominatorExponent)};
    placeSignature(state, conductor, writer, signature, tick);
    // Every bar computation reads the active copy of the header.
    if (state.signatureTrackOn) state.activeSignature = state.signatureTrack;
}
