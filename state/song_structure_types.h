/*
 * Defines the song model's fixed tables: patterns of 24 track slots, each holding pointers into an
 * event chain, and arrangement entries that each name a pattern, its end tick, a transpose and a
 * mute mask. Patterns 0 to 15 are the user's, 16 is the parallel pattern and 17 the take pattern.
 * Entries run from -1 to 33, with 32 the parallel entry and 33 the take entry.
 */
#pragma once
#include <cstdint>

#include "state/event_record.h"

constexpr int kTracksPerPattern = 24;
constexpr int kUserPatterns = 16;
constexpr int kParallelPattern = 16;
constexpr int kTakePattern = 17;
constexpr int kPatternCount = 18;
constexpr int kArrangementEntries = 35;  // entries -1 to 33
constexpr int kUserEntries = 32;
constexpr int kParallelEntry = 32;
constexpr int kTakeEntry = 33;
constexpr int kNameLength = 10;
constexpr uint32_t kNoLoop = 0xFF000;

struct TrackSlot {
    EventRecord* firstEvent;
    EventRecord* playEvent;
    uint32_t loopEnd;
    uint16_t blockCount;
    int8_t delay;
    int8_t velocity;
    uint8_t hasData;
    uint8_t channel;
    uint8_t quantize;
    uint8_t mute;
    int8_t transpose;
    uint8_t compress;
    char name[kNameLength + 1];
    uint8_t port;
};

struct Pattern {
    TrackSlot track[kTracksPerPattern];
    char name[kNameLength + 1];
    uint8_t spare;
};

struct ArrangementEntry {
    Pattern* pattern;
    uint32_t end;
    uint8_t patternNumber;
    uint8_t stop;
    int8_t transpose;
    uint8_t slotIndex;
    uint32_t muteMask;
    uint16_t upbeat;
    char name[kNameLength + 1];
    uint8_t spare;
};
