#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "song/chain.h"

// The condition the delete, keep and transform functions share, and with them Extract,
// the segment copy's Replace and the measure functions.

constexpr int kEventTypeCount = 11;
constexpr int kTypeAllEvents = 0;
constexpr int kTypeAllChanEvents = 1;
constexpr int kTypeNoteOff = 2;
constexpr int kTypeNote = 3;
constexpr int kTypeProgram = 6;
constexpr int kTypeChannelPressure = 7;
constexpr int kTypeText = 9;
constexpr int kTypeSysex = 10;

struct EventType {
    const char* text;
    uint8_t statusLow;
    uint8_t statusHigh;
    bool channelUsed;
    bool data1Used;
    bool data2Used;
    bool noteNames;  // the first byte is a note
};
extern const EventType kEventTypes[kEventTypeCount];

enum class LengthCondition : uint8_t { ignore, shorterThan, longerThan };

struct EventCondition {
    int type = kTypeAllEvents;
    int channelFrom = 0;
    int channelTo = 15;
    int data1From = 0;
    int data1To = 127;
    int data2From = 0;
    int data2To = 127;
    LengthCondition length = LengthCondition::ignore;
    uint32_t lengthTicks = 0;
    uint8_t statusHigh = 0;  // when set, the highest status instead of the type's own
};

// Every note that starts in the range with its note-off, every other channel message, every
// system-exclusive and text event.
EventCondition extractCondition();

// Whether the event at p (its first record) meets the condition, tick range aside. For a
// note-on, noteOff is what findNoteOff found for it.
bool meetsCondition(const EventCondition& condition, const EventRecord* p, const NoteOffSearch* noteOff);
