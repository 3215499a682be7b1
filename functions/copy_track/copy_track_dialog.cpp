#include "functions/copy_track/copy_track_dialog.h"

#include "editors/home/dialog_environment.h"
#include "functions/copy_track/copy_dialog_fields.h"
#include "editors/track_list/track_list_clicks.h"
#include "files/pattern_track_files.h"
#include "functions/track_copy/copy_values.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_function_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/undo_copy.h"
#include "transport/engine_control.h"

namespace {

constexpr const char* kCantCopyToSourceTrack = "Can't copy to source track!";
constexpr const char* kMergeCopiedPartQuestion = "Merge copied part?";
constexpr const char* kMergeTracksQuestion = "Merge tracks?";
constexpr const char* const kCopyModes[] = {"OFF", "Part Copy", "Extract"};

void storeFields(FunctionDialog& frame, ValueField&) { storeCopyFields(frame); }

void init(FunctionDialog& frame) {
    for (const char* mode : kCopyModes) comboAddString(frame.dialog, kCopyModeCombo, mode);
    comboSetSelection(frame.dialog, kCopyModeCombo, int(copyValues().mode));
}

void command(FunctionDialog& frame, int id) {
    if (id == kCopyModeCombo) copyValues().mode = CopyMode(comboSelection(frame.dialog, kCopyModeCombo));
}

void warn(Window* window, const char* text) { messageBox(window, text, kProgramTitle, kMbOk | kMbIconExclamation); }

// Keeps the destination for Undo, then copies or merges.
void keepAndRun(Window* window, SequencerState& state, TrackRef destination, bool (*run)(SequencerState&)) {
    if (!saveUndo(state, programValues().undo, destination.pattern, destination.track)) warn(window, kUndoWontWorkMessage);
    bool done;
    {
        BusyCursor busy;
        done = run(state);
    }
    if (!done) warn(window, kNotEnoughMemoryText);
}

PartCopy partCopy() {
    const CopyValues& v = copyValues();
    return {{v.sourcePattern, v.sourceTrack}, {v.destinationPattern, v.destinationTrack}, functionLocators.left,
            functionLocators.right, v.mode};
}

void ok(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    CopyValues& v = copyValues();
    const TrackRef destination{v.destinationPattern, v.destinationTrack};
    const TrackSlot& from = trackSlot(state, v.sourcePattern, v.sourceTrack);
    const TrackSlot& to = trackSlot(state, v.destinationPattern, v.destinationTrack);
    const char* refusal = nullptr;
    if (!from.hasData) {
        refusal = kNoDataOnTrackMessage;
    } else if (v.sourcePattern == v.destinationPattern && v.sourceTrack == v.destinationTrack) {
        refusal = kCantCopyToSourceTrack;
    } else if (to.hasData) {
        if (uint32_t(to.blockCount) + 2u * from.blockCount + 5u >= state.freeBlocks) {
            warn(window, kNotEnoughMemoryText);
        } else if (v.mode != CopyMode::whole) {
            if (messageBox(window, kMergeCopiedPartQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes)
                keepAndRun(window, state, destination, [](SequencerState& s) { return mergeCopiedPart(s, partCopy(), true); });
        } else if (messageBox(window, kMergeTracksQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) == kIdOk) {
            keepAndRun(window, state, destination, [](SequencerState& s) {
                const PartCopy c = partCopy();
                return mergeTracks(s, c.source, c.destination, true);
            });
        }
    } else if (state.freeBlocks < uint32_t(from.blockCount) + 2u) {
        refusal = kNotEnoughMemoryText;
    } else {
        keepAndRun(window, state, destination, [](SequencerState& s) {
            const PartCopy c = partCopy();
            return c.mode == CopyMode::whole ? copyWholeTrack(s, c.source, c.destination) : copyPart(s, c);
        });
    }
    if (refusal) {
        warn(window, refusal);
        v.destinationPattern = state.currentPattern;
        v.destinationTrack = state.currentTrack;
    }
    showTrack(window, v.destinationPattern, v.destinationTrack);
}

constexpr FunctionDialogHooks kHooks{init, storeFields, command, ok, nullptr};

}  // namespace

void copyTrackCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    CopyValues& v = copyValues();
    v.sourcePattern = v.destinationPattern = state.currentPattern;
    v.sourceTrack = v.destinationTrack = state.currentTrack;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_COPY_TRK";
    frame.hooks = &kHooks;
    frame.environment = homeDialogEnvironment(window);
    frame.offsets = askPositionOffsets(frame.environment, mainViewShown(), programValues().preferences.actualPosition);
    addCopyFields(frame, true);
    runFunctionDialog(frame);
}
