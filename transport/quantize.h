#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "state/song_structure_types.h"

// Moving notes towards a grid of q notes per whole note (4, 6, 8, 12, 16, 24, 32 or 48),
// remembering each shift in the notes' spare bits so that another value, or none, starts
// again from the played positions.

enum class QuantizeMethod { tight, smart };

constexpr int kMinSwingFactor = -9;
constexpr int kMaxSwingFactor = 10;

// Program-wide, kept between uses.
struct QuantizeSettings {
    QuantizeMethod method = QuantizeMethod::tight;
    int strength = 100;  // percent, 0..100
    int swing = 0;       // kMinSwingFactor..kMaxSwingFactor, shown as tens of percent
};

// True for the values of the quantize pop-up other than "NO".
bool isQuantizeValue(int q);

// The groove carry of one pass over a chain; it starts at 0 for every chain.
struct QuantizeCarry {
    int value = 0;
};

// The ticks the note-on at `tick` is to move (negative: earlier) for quantize value q, and
// the carry updated for the next note. 0 for a value that is no quantize value.
int quantizeMove(const SequencerState& state, const QuantizeSettings& settings, int q, uint32_t tick,
                 QuantizeCarry& carry);
// Quantizes one note-on with its note-off and remembers the shift in both. The chain is
// left for the caller to sort.
void quantizeNote(SequencerState& state, const QuantizeSettings& settings, int q, EventRecord* noteOn,
                  QuantizeCarry& carry);
// Undoes every remembered shift of the chain, quantizes every note with q (none for 0 or
// a value that is no quantize value), and sorts the chain. The caller halts the engine.
void quantizeChain(SequencerState& state, EventRecord* first, int q, const QuantizeSettings& settings);

// "Freeze Quantize" on the chain: every note keeps its present ticks and forgets its shift.
// The note-off's selection stays.
void clearQuantizeMemory(SequencerState& state, EventRecord* first);
constexpr uint8_t kKeepChannel = 16;  // a track's channel that leaves the events their own

// "Freeze Track Parameters" on the track: channel, compression, velocity offset, transpose
// and delay written into the events, in that order; all but the channel then read 0.
void writeTrackParameters(SequencerState& state, TrackSlot& slot);
