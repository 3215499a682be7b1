#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "history/song_parts.h"
#include "state/sequencer_state.h"

// The undo history: one step per change of what the song file stores, each holding the
// parts the change replaced as images outside the event pool. A mirror of every part as
// the song last stood lets a change be found and recorded after it happened, whoever made
// it. Undo and redo exchange a step's images with the song's parts, so a step always holds
// the other version. The steps together stay under a byte cap; the oldest go first. With
// the one-step setting only the newest step is kept, and "Undo" exchanges it back and forth.

constexpr const char* kUndoWontWorkMessage = "Not enough memory!\nUNDO won't work!";
constexpr uint32_t kDefaultHistoryMegabytes = 64;
constexpr uint32_t kMinHistoryMegabytes = 1;
constexpr uint32_t kMaxHistoryMegabytes = 1024;

struct HistoryPart {
    int part;
    PartImage image;  // the version not in the song
};

struct HistoryStep {
    std::string name;  // what made the change: a command, a panel, "Recording"
    bool recording = false;
    uint64_t id = 0;      // the history's position with the step done
    uint64_t before = 0;  // and undone
    std::vector<HistoryPart> parts;
    size_t bytes = 0;
};

struct UndoHistory {
    std::vector<PartImage> mirror;  // every part as the song last stood; empty before the first look
    std::deque<HistoryStep> steps;  // oldest first
    size_t done = 0;                // steps[0, done) can be undone, steps[done, end) redone
    size_t bytes = 0;
    size_t capBytes = size_t(kDefaultHistoryMegabytes) << 20;
    bool oneStep = false;
    uint64_t position = 0;  // changes with every step taken, undone or redone
    uint64_t nextId = 1;
};

enum class StepResult { none, kept, tooBig };
enum class ExchangeResult { done, nothing, noMemory };

// No steps; the song as it stands is the mirror (a new, loaded or cleared song).
void resetHistory(UndoHistory& history, const SequencerState& state);
// Records what changed in the song since the last look as one step named name. tooBig: the
// step alone is over the cap, so it is not kept and the steps before it are dropped (they
// could no longer lead back); the caller shows kUndoWontWorkMessage. Steps ahead are
// dropped by any new step.
StepResult recordChanges(UndoHistory& history, const SequencerState& state, std::string_view name,
                         bool recording = false);
// The cap in bytes; the oldest steps go until the rest fit.
void setHistoryCap(UndoHistory& history, size_t capBytes);
// Keeps only the newest step from now on.
void setOneStep(UndoHistory& history, bool oneStep);

// The step the next undo, or redo, exchanges; null when there is none.
const HistoryStep* nextUndo(const UndoHistory& history);
const HistoryStep* nextRedo(const UndoHistory& history);
// Exchanges that step with the song, with the engine halted: the parts' notes are released
// and a running engine goes on from the song position. noMemory: the pool cannot hold the
// step's chains, nothing changed. The caller refuses while recording.
ExchangeResult undoStep(UndoHistory& history, SequencerState& state);
ExchangeResult redoStep(UndoHistory& history, SequencerState& state);

// "Mirror Pitches, pattern 2 track 3": the step's name and the parts it holds.
std::string stepDescription(const HistoryStep& step);
// The first track the step holds; false when it holds none.
bool firstTrackOf(const HistoryStep& step, int& pattern, int& track);
