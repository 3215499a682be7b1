/*
 * Runs undo and redo over the song's history steps and keeps the Undo and Redo menu items and the
 * title's changed mark up to date. Both commands refuse while recording, and in the mixer view a
 * step is only taken back when it is a recording holding the current track. The exchange then
 * swaps the step, shows the first track it holds in the track list, and calls showHistoryState,
 * which relabels the menu items from the next steps. noteSongChanges records a step after an edit
 * but not during recording, and commandStepName names steps after menu commands. With oneStep set,
 * Redo stays disabled and Undo alternates between undoing and redoing the one step.
 */
#include "editors/undo_history/undo_command.h"

#include "autosave/song_changes.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/home/home_view.h"
#include "editors/track_list/track_list.h"
#include "editors/track_list/track_list_clicks.h"
#include "editors/track_list/track_list_columns.h"
#include "history/undo_history.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/chain.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

bool holdsTrack(const HistoryStep& step, int pattern, int track) {
    for (const HistoryPart& part : step.parts)
        if (part.part == trackPart(pattern, track)) return true;
    return false;
}

// The mixer takes back only a recording on the track being mixed.
bool refusedInMixer(Window* window, const HistoryStep& step) {
    const SequencerState& state = *programValues().state;
    // Outside the mixer a step is never refused here.
    if (programValues().view != View::mixer || (step.recording && holdsTrack(step, state.currentPattern, state.currentTrack)))
        return false;
    messageBox(window, kCantUndoMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    return true;
}

void exchange(Window* window, bool redo) {
    SequencerState& state = *programValues().state;
    UndoHistory& history = programValues().history;
    ExchangeResult result = ExchangeResult::nothing;
    keepEditorPlace(window, [&] { result = redo ? redoStep(history, state) : undoStep(history, state); });
    if (result == ExchangeResult::noMemory)
        messageBox(window, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
    if (result != ExchangeResult::done) return;
    // Once the exchange is done, an undone step is the next to redo and a redone step the next to
    // undo, so this picks the step just exchanged.
    const HistoryStep& step = redo ? *nextUndo(history) : *nextRedo(history);
    int pattern = 0, track = 0;
    trackListView().shownPattern = -1;
    // A step that holds no track leaves the list scrolled where it was.
    if (firstTrackOf(step, pattern, track)) showTrackInList(window, pattern, track);
    invalidate(window);
    showHistoryState(window);
}

// Example: verb "Undo" with a step described as "Transpose" gives "&Undo: Transpose\tCtrl+Z",
// enabled; with no step the item reads "&Undo\tCtrl+Z" and is disabled.
void setItem(Window* window, int id, const char* verb, const char* key, const HistoryStep* step) {
    if (!menuItemExists(window, id)) return;
    std::string text = std::string("&") + verb;
    if (step) text += ": " + stepDescription(*step);
    setMenuItemText(window, id, text + "\t" + key);
    enableMenuItem(window, id, step != nullptr);
}

}  // namespace

void undoCommand(Window* window) {
    SequencerState& state = *programValues().state;
    UndoHistory& history = programValues().history;
    if (refusedWhileRecording(window, state)) {
        waitForRelease();
        return;
    }
    // One step: the step undone comes back at the next "Undo".
    const bool redo = !nextUndo(history) && history.oneStep;
    const HistoryStep* step = redo ? nextRedo(history) : nextUndo(history);
    if (!step || refusedInMixer(window, *step)) return;
    exchange(window, redo);
}

void redoCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    const HistoryStep* step = nextRedo(programValues().history);
    if (!step || refusedInMixer(window, *step)) return;
    exchange(window, true);
}

void noteSongChanges(Window* window, std::string_view name) {
    const SequencerState& state = *programValues().state;
    // A take joins the song, and the history, when it ends.
    if (state.recording.load()) return;
    // A step too big to keep still leaves the history shown; only a warning is added.
    if (recordChanges(programValues().history, state, name) == StepResult::tooBig)
        messageBox(window, kUndoWontWorkMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    showHistoryState(window);
}

// Example: "&Transpose...\tCtrl+T" becomes "Transpose"; a missing item or an empty label gives
// "Edit".
std::string commandStepName(const Window* window, int id) {
    if (isQuantizeCommand(id)) return "Quantize";
    std::string text = menuItemExists(window, id) ? menuItemText(window, id) : "";
    text = text.substr(0, text.find('\t'));
    std::erase(text, '&');
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "Edit" : text;
}

void startHistory() { resetHistory(programValues().history, *programValues().state); }

void showHistoryState(Window* window) {
    const UndoHistory& history = programValues().history;
    // Undo is labeled with the next step to undo or, in one-step mode, the step to redo.
    setItem(window, kUndoCommand, "Undo", "Ctrl+Z", nextUndo(history) ? nextUndo(history) : history.oneStep ? nextRedo(history) : nullptr);
    setItem(window, kRedoCommand, "Redo", "Ctrl+Y", history.oneStep ? nullptr : nextRedo(history));
    std::string title = windowTitle(window);
    // An existing changed mark is removed first so that repeated calls never add it twice.
    if (title.ends_with(kChangedMark)) title.resize(title.size() - std::string_view(kChangedMark).size());
    setWindowTitle(window, songChanged(0) ? title + kChangedMark : title);
}
