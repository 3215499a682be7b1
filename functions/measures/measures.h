#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "functions/track_function/tick_range.h"

// Insert and Delete Measures: a stretch of silence opened between from and to, or that
// stretch cut out, so that everything from `from` on moves later or earlier by to - from.
// MIDI tracks hold pattern ticks, the tempo and signature tracks song ticks.

constexpr const char* kTooManyMeasuresMessage = "To many measures!";
constexpr const char* kTimeShiftMessage = "Time Shift of Signature Events has occured!";
constexpr int kAllMidiTracks = -1;

enum class MeasuresResult { done, notEnoughMemory, tooManyMeasures, timeShift };

// The message of a result, nullptr for done. Short memory and too many measures refuse the
// change; a time shift only warns of the change made.
const char* measuresMessage(MeasuresResult result);
inline bool measuresRefused(MeasuresResult result) {
    return result == MeasuresResult::notEnoughMemory || result == MeasuresResult::tooManyMeasures;
}

// The refusal trackMeasures would give, checked over every track of the scope before any
// changes: the pool must spare the largest track's blocks + 3, and an insertion must not
// push a last event past 0xFF000. track is kAllMidiTracks or one track of the pattern.
MeasuresResult trackMeasuresRefusal(const SequencerState& state, uint32_t from, uint32_t to, bool remove, int pattern,
                                    int track);
// Notes sounding across `from` end one tick before it; on deletion the events of the stretch
// go (notes starting there with their note-offs). Nothing changes when refused.
MeasuresResult trackMeasures(SequencerState& state, uint32_t from, uint32_t to, bool remove, int pattern, int track);
// The tempo events of the stretch go on deletion.
MeasuresResult tempoMeasures(SequencerState& state, uint32_t from, uint32_t to, bool remove);
// By whole bars of the signature in force at `from`; timeShift (the change made) when the
// stretch is no whole number of bars.
MeasuresResult signatureMeasures(SequencerState& state, uint32_t from, uint32_t to, bool remove);
