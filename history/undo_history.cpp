/*
 * Keeps an undo history by comparing a mirror of every song part with the song as it now stands.
 * recordChanges moves each changed part's old image into a new step and refreshes the mirror, so
 * after each look the mirror matches the song. Undo and redo both run exchange, which restores a
 * step's images into the song with the engine halted and swaps them with the mirror entries, so
 * the step then holds the version the song just left. history.bytes is the sum of the steps' byte
 * counts and is adjusted on every add, drop and exchange, while fitCap trims the deque to the cap
 * or to one step. resetHistory must have run before a step can be taken; recordChanges runs it
 * itself on the first call.
 */
#include "history/undo_history.h"

#include <atomic>
#include <utility>

#include "song/arrangement.h"
#include "state/engine_lock.h"
#include "state/engine_request.h"

namespace {

// Counts a step as its own struct size, the name's length and, per part, the part struct plus the
// image's capacity(). history.bytes and the cap are summed from this figure.
size_t stepBytes(const HistoryStep& step) {
    size_t bytes = sizeof step + step.name.size();
    for (const HistoryPart& part : step.parts) bytes += sizeof part + part.image.capacity();
    return bytes;
}

// Removes the front step and subtracts its bytes. done drops by one while above zero because every
// index shifts down, so done still points just past the newest undoable step. With done already 0
// the front was a redo step and done stays 0.
void dropOldest(UndoHistory& history) {
    history.bytes -= history.steps.front().bytes;
    history.steps.pop_front();
    if (history.done > 0) --history.done;
}

void dropAhead(UndoHistory& history) {
    while (history.steps.size() > history.done) {
        history.bytes -= history.steps.back().bytes;
        history.steps.pop_back();
    }
}

// With nothing to undo the steps ahead go from the far end, so redo still leads on.
void fitCap(UndoHistory& history) {
    // Trims while the total is over capBytes, or while one-step mode holds more than one step.
    // Example: oneStep with 3 steps, all done, makes two dropOldest calls, leaving the newest step
    // with done 1.
    while (!history.steps.empty() && (history.bytes > history.capBytes || (history.oneStep && history.steps.size() > 1))) {
        // dropOldest already adjusts done, so after a front drop steps[0, done) still names the
        // same undoable steps.
        if (history.done > 0) {
            dropOldest(history);
        } else {
            history.bytes -= history.steps.back().bytes;
            history.steps.pop_back();
        }
    }
}

// Rebuilds the mirror with kPartCount entries, each the image of that part taken from the song;
// recordChanges indexes it by part number, so it must hold every part.
void takeMirror(UndoHistory& history, const SequencerState& state) {
    history.mirror.assign(kPartCount, {});
    for (int part = 0; part < kPartCount; ++part) takeImage(state, part, history.mirror[size_t(part)]);
}

// Checks the pool first, then, with the engine halted, restores each of the step's images into the
// song and swaps it with the mirror entry. Afterwards the mirror holds what the song now has, and
// the step holds the version the song had before.
ExchangeResult exchange(UndoHistory& history, SequencerState& state, HistoryStep& step) {
    // needed sums the blocks each image will take, and held sums the blocks the parts occupy now,
    // which the check counts as available beside freeBlocks. Example: needed 10, held 4,
    // freeBlocks 6 gives 11 > 10, so noMemory is returned with nothing changed. needed 0 always
    // passes.
    uint64_t needed = 0, held = 0;
    for (const HistoryPart& part : step.parts) {
        needed += blocksNeeded(part.part, part.image);
        held += blocksHeld(state, part.part);
    }
    // endChain keeps one block behind every new chain.
    if (needed > 0 && needed + 1 > uint64_t(state.freeBlocks) + held) return ExchangeResult::noMemory;
    // Read before the halt, so it tells whether the engine was playing when the exchange began; a
    // stopped engine is neither relocated nor asked for track releases.
    const bool running = state.stopped.load() == 0;
    {
        // The halt lasts to the closing brace; the song parts and the mirror are changed only
        // inside it.
        EngineHalt halt(state);
        for (HistoryPart& part : step.parts) {
            restoreImage(state, part.part, part.image);
            std::swap(part.image, history.mirror[size_t(part.part)]);
        }
        // Every player goes on from the song position, the exchanged tracks from their new chains.
        if (running) locateSong(state, state.position.load());
    }
    // Set on every exchange, whether the engine runs or not. The per-track release requests that
    // follow are made only for a running engine, and only for parts that are tracks.
    state.releaseThruRequest.store(1);
    if (running)
        for (const HistoryPart& part : step.parts)
            if (isTrackPart(part.part)) requestTrackRelease(state, partPattern(part.part), partTrack(part.part));
    // The step's images changed, so its byte count is recomputed and history.bytes is moved by the
    // difference; fitCap is not called here.
    history.bytes -= step.bytes;
    step.bytes = stepBytes(step);
    history.bytes += step.bytes;
    return ExchangeResult::done;
}

// Patterns are shown counted from 1, and kParallelPattern gets its own name.
std::string patternText(int pattern) {
    return pattern == kParallelPattern ? "parallel pattern" : "pattern " + std::to_string(pattern + 1);
}

}  // namespace

void resetHistory(UndoHistory& history, const SequencerState& state) {
    history.steps.clear();
    history.done = 0;
    history.bytes = 0;
    // The position takes a fresh id, so no position from before the reset matches it.
    history.position = history.nextId++;
    takeMirror(history, state);
}

StepResult recordChanges(UndoHistory& history, const SequencerState& state, std::string_view name, bool recording) {
    // The first call only takes the mirror: with nothing to compare against there is no step, and
    // the song as it stands becomes the base.
    if (history.mirror.empty()) {
        resetHistory(history, state);
        return StepResult::none;
    }
    HistoryStep step;
    PartImage now;
    // Every part is compared with its mirror image. A changed part moves its old mirror image into
    // the step and the mirror takes the new image, so the next call sees only later changes.
    for (int part = 0; part < kPartCount; ++part) {
        PartImage& mirrored = history.mirror[size_t(part)];
        takeImage(state, part, now);
        if (now == mirrored) continue;
        // Selecting notes in the grid is no change worth a step.
        if (isTrackPart(part) && sameButSelection(now, mirrored)) {
            // The mirror still takes the new selection, so a later real change is compared against
            // it and a selection-only difference never reaches a step.
            mirrored = now;
            continue;
        }
        step.parts.push_back({part, std::move(mirrored)});
        mirrored = now;
    }
    // With no changed part nothing is recorded and the redo steps stay.
    if (step.parts.empty()) return StepResult::none;
    // A new step drops the redo steps first, so it lands at the end and done then equals the size.
    dropAhead(history);
    step.name = name;
    step.recording = recording;
    // before is the position the history had, and id is a fresh number that becomes the position;
    // undo sets the position back to before and redo sets it to id.
    step.before = history.position;
    step.id = history.position = history.nextId++;
    step.bytes = stepBytes(step);
    // The mirror was already updated above, so after this the song as it stands is the base for
    // the next look.
    if (step.bytes > history.capBytes) {
        history.steps.clear();
        history.done = 0;
        history.bytes = 0;
        return StepResult::tooBig;
    }
    history.bytes += step.bytes;
    history.steps.push_back(std::move(step));
    history.done = history.steps.size();
    // fitCap may then drop the oldest steps, or in one-step mode every step but this one.
    fitCap(history);
    return StepResult::kept;
}

void setHistoryCap(UndoHistory& history, size_t capBytes) {
    history.capBytes = capBytes;
    fitCap(history);
}

void setOneStep(UndoHistory& history, bool oneStep) {
    history.oneStep = oneStep;
    if (oneStep && history.done > 0) dropAhead(history);
    fitCap(history);
}

const HistoryStep* nextUndo(const UndoHistory& history) {
    return history.done > 0 ? &history.steps[history.done - 1] : nullptr;
}

const HistoryStep* nextRedo(const UndoHistory& history) {
    return history.done < history.steps.size() ? &history.steps[history.done] : nullptr;
}

// Only a successful exchange moves done back and the position to the step's before; on noMemory
// the history is left as it was.
ExchangeResult undoStep(UndoHistory& history, SequencerState& state) {
    if (history.done == 0) return ExchangeResult::nothing;
    HistoryStep& step = history.steps[history.done - 1];
    const ExchangeResult result = exchange(history, state, step);
    if (result != ExchangeResult::done) return result;
    --history.done;
    history.position = step.before;
    return result;
}

// The step at index done is the next to redo; success moves done past it and the position to its
// id.
ExchangeResult redoStep(UndoHistory& history, SequencerState& state) {
    if (history.done == history.steps.size()) return ExchangeResult::nothing;
    HistoryStep& step = history.steps[history.done];
    const ExchangeResult result = exchange(history, state, step);
    if (result != ExchangeResult::done) return result;
    ++history.done;
    history.position = step.id;
    return result;
}

// Counts the track parts and remembers the first one's pattern and track. One track names both;
// several tracks in one pattern name the pattern and the count; tracks across patterns give only
// the count. Conductor and arrangement parts are then appended in step order. Example: two track
// parts of one pattern give the name, that pattern's text and ", 2 tracks".
std::string stepDescription(const HistoryStep& step) {
    std::string text = step.name;
    int tracks = 0, pattern = -1, track = -1;
    bool onePattern = true;
    for (const HistoryPart& part : step.parts) {
        if (!isTrackPart(part.part)) continue;
        // Only the first track part sets pattern and track; later parts are only checked against
        // that pattern.
        if (tracks++ == 0) pattern = partPattern(part.part), track = partTrack(part.part);
        onePattern = onePattern && partPattern(part.part) == pattern;
    }
    if (tracks == 1) text += ", " + patternText(pattern) + " track " + std::to_string(track + 1);
    else if (tracks > 1 && onePattern) text += ", " + patternText(pattern) + ", " + std::to_string(tracks) + " tracks";
    else if (tracks > 1) text += ", " + std::to_string(tracks) + " tracks";
    for (const HistoryPart& part : step.parts) {
        if (part.part == kConductorPart) text += ", tempo and signature tracks";
        if (part.part == kArrangementPart) text += ", arrangement";
    }
    return text;
}

// pattern and track are left untouched when false is returned.
bool firstTrackOf(const HistoryStep& step, int& pattern, int& track) {
    for (const HistoryPart& part : step.parts) {
        if (!isTrackPart(part.part)) continue;
        pattern = partPattern(part.part);
        track = partTrack(part.part);
        return true;
    }
    return false;
}
