#pragma once
#include <cstdint>
#include <vector>

#include "state/sequencer_state.h"
#include "files/midi_file_message.h"
#include "files/midi_import_writer.h"
#include "song/timebase.h"

// Tempo and time-signature events of a MIDI file going into the song's conductor chains.
struct ConductorImport {
    TimebaseSettings& timebase;
    std::vector<MidiFileMessage>& messages;
    bool keepOld;
    bool loadConductor;
    uint32_t tempoOffset;      // added to the file's tempo events
    uint32_t signatureOffset;  // added to its signature events; moved to a bar line when needed
    bool firstTempoSeen = false;      // in the chunk being read
    bool firstSignatureSeen = false;  // in the chunk being read
    EventRecord* tempoInsert = nullptr;      // where the next tempo event goes
    EventRecord* signatureInsert = nullptr;  // where the next signature event goes
    bool memoryShort = false;
};

constexpr int kMaxImportedTempo = 250;
constexpr int kMaxDenominatorExponent = 5;  // note value 32

// Offsets 0, or with keepOld the start of the current arrangement entry.
ConductorImport startConductorImport(SequencerState& state, TimebaseSettings& timebase,
                                     std::vector<MidiFileMessage>& messages, bool keepOld, bool loadConductor);
void startChunkConductor(ConductorImport& conductor);
// tick is the event's position in the file (3072 = its time 0). A tempo of 0 microseconds
// is ignored; the writer's blocks are kept clear of the blocks the chains take.
void importTempo(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                 uint32_t microseconds, uint32_t tick);
void importSignature(SequencerState& state, ConductorImport& conductor, const ChunkWriter& writer,
                     uint8_t numerator, uint8_t exponent, uint32_t tick);
