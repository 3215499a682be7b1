#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "state/sequencer_state.h"

struct Window;

// Text events and system-exclusive messages typed into the "SysEditBox": what the editor
// that opens it does around a rewrite.
struct MultiRecordEditor {
    Window* owner;
    int zoomLevel;
    std::function<void(int blocks)> countBlocks;  // blocks the chain gained (negative: gave back)
    std::function<void()> redraw;
};

// Both open the box over the event and rewrite it on OK; true when the event changed.
bool editTextEvent(SequencerState& state, EventRecord* event, const MultiRecordEditor& editor);
bool editSysex(SequencerState& state, EventRecord* event, const MultiRecordEditor& editor);

// Puts records in place of the event at p (its first record and continuations), keeping
// its tick. Returns the blocks the chain gained (negative: released), or nullopt with
// nothing changed when the pool cannot spare the blocks. The caller halts the engine.
std::optional<int> rewriteMultiRecord(SequencerState& state, EventRecord* p, std::span<const EventRecord> records);
