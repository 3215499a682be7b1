#pragma once
#include <cstdint>
#include <vector>

#include "state/sequencer_state.h"

// The song as the undo history sees it: the parts a change can touch, each copied into a
// compact image outside the event pool. A part is one track of patterns 1 to 16 or the
// parallel pattern (its settings, name and events), the conductor (the tempo track, the
// signature track and the song signature) or the arrangement (its entries and the pattern
// names). The take pattern, the switches, the locators and the view are not parts.

using PartImage = std::vector<uint8_t>;

constexpr int kTrackParts = (kParallelPattern + 1) * kTracksPerPattern;
constexpr int kConductorPart = kTrackParts;
constexpr int kArrangementPart = kTrackParts + 1;
constexpr int kPartCount = kTrackParts + 2;

inline bool isTrackPart(int part) { return part < kTrackParts; }
inline int partPattern(int part) { return part / kTracksPerPattern; }
inline int partTrack(int part) { return part % kTracksPerPattern; }
inline int trackPart(int pattern, int track) { return pattern * kTracksPerPattern + track; }

// Writes the part as it stands into image (its old contents replaced).
void takeImage(const SequencerState& state, int part, PartImage& image);
// Whether two images of one track differ in nothing but the grid's note selection.
bool sameButSelection(const PartImage& a, const PartImage& b);
// Pool blocks the part takes now, and would take built from image.
uint32_t blocksHeld(const SequencerState& state, int part);
uint32_t blocksNeeded(int part, const PartImage& image);
// Puts image back into the song in place of the part. The caller halts the engine and has
// checked that the pool holds the blocks (blocksNeeded against the free and held ones).
void restoreImage(SequencerState& state, int part, const PartImage& image);
