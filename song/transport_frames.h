#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Song ticks and the frames of an audio transport that starts at bar 1 (frame 0 = tick
// 3072), through the tempo the engine plays: the tempo track's records when it is on, else
// the engine's fixed speed. Ticks before bar 1 are frame 0.

uint64_t frameOfTick(const SequencerState& state, uint32_t tick, uint32_t sampleRate);
uint32_t tickOfFrame(const SequencerState& state, uint64_t frame, uint32_t sampleRate);
// The song's position at a frame, with the fraction of its tick.
double exactTickOfFrame(const SequencerState& state, uint64_t frame, uint32_t sampleRate);
// The latest tempo change the engine makes at or before t (tick 0: none since bar 1), and
// the quarter notes per minute it played before it.
struct TempoChange {
    uint32_t tick;
    double earlierQuartersPerMinute;
};
TempoChange lastTempoChange(const SequencerState& state, uint32_t t);
// Quarter notes per minute of an engine speed (1/kAccumulatorUnit tick per 2-ms step).
double quartersPerMinute(uint32_t tempoIncrement);
// The song tick of a bar (from 1), beat (from 1) and tick in a beat of ticksPerBeat, as a
// transport's timebase master gives them, through the song's signature track.
uint32_t tickOfBarBeat(const SequencerState& state, int32_t bar, int32_t beat, int32_t tick, double ticksPerBeat);
// The same with the fraction of its tick.
double exactTickOfBarBeat(const SequencerState& state, int32_t bar, int32_t beat, int32_t tick, double ticksPerBeat);
