#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "files/file_result.h"

// The file unit of one track (its settings, name and raw records) shared by the song,
// pattern and track files, and the conductor chain record of the song file. Both are
// read and written through the shared file buffer.

constexpr int kTrackRecordHeaderBytes = 38;

// Why a record could not be read. Every fault leaves the pool and the track as they were.
enum class RecordFault { none, endsEarly, tooBig, damaged };
// The message a fault gives (exclamation icon).
FileResult recordFaultResult(RecordFault fault);

// Records from first up to, not including, the end-of-track record.
uint32_t countRecords(const SequencerState& state, EventRecord* first);
// Sum of blockCount over every track with data of patterns 0 to 16.
uint32_t songBlockTotal(const SequencerState& state);

void writeTrackRecord(const SequencerState& state, const TrackSlot& slot);
// Reads a track record into an empty slot and gives it the chain; on success the slot
// has data. Counts are checked against the file's length and the free blocks first.
RecordFault readTrackRecord(SequencerState& state, TrackSlot& slot);

enum class ConductorKind { tempo, signature };
void writeChainRecord(const SequencerState& state, const ConductorHeader& header);
// Frees the header's chain and reads the stored one in its place. On a fault the header
// holds no chain (firstEvent null, blockCount 0).
RecordFault readChainRecord(SequencerState& state, ConductorHeader& header, ConductorKind kind);
