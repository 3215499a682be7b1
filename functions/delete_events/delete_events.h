#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "functions/delete_events/event_condition.h"

// Delete, keep and transform the events of one track that meet a condition, in the tick
// range from <= tick < to.

enum class EventFunction { remove, keep, transform };  // "Delete Events", "Keep Events", "Transform Events"

// kNotEnoughMemoryText when the pool cannot spare the track's blocks + 3, which every one of
// the three asks before it starts; nullptr otherwise.
const char* eventFunctionRefusal(SequencerState& state, int pattern, int track);

// Rebuilds the track without (keep false) or with only (keep true) the events in range that
// meet the condition; note-offs go and stay with their note-ons. False, with nothing changed,
// when the pool cannot spare the track's blocks + 3.
bool deleteOrKeep(SequencerState& state, const EventCondition& condition, bool keep, uint32_t from, uint32_t to,
                  int pattern, int track);
// The delete of Extract, Replace and the measure functions: the length condition is not
// consulted for "All Events" and "All Chan Events".
bool deleteInRange(SequencerState& state, EventCondition condition, uint32_t from, uint32_t to, int pattern,
                   int track);

constexpr int kKeepValue = -1;  // result channel and bytes: leave as it is
constexpr int kSwapValue = -2;  // result bytes: take the other byte
constexpr int kNoProcess = -1;
constexpr int kMaxProcessValue = 999;
constexpr int kLastTransformType = 8;  // result types end at pitch wheel

struct TransformResult {
    int type = 3;  // 1 keeps the status type; 2 to 8 give 0x8n to 0xEn
    int channel = kKeepValue;
    int data1 = kKeepValue;
    int data2 = kKeepValue;
    char operator1 = '+';  // '+', '-' or '%'
    int value1 = kNoProcess;
    char operator2 = '+';
    int value2 = kNoProcess;
};

// Changes the events in range that meet the condition in place; system-exclusive and text
// events never change. The caller runs Check Track afterwards.
void transform(SequencerState& state, const EventCondition& condition, const TransformResult& result, uint32_t from,
               uint32_t to, int pattern, int track);
