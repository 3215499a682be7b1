/*
 * Runs the Copy Track dialog: a mode combo for whole copy, part copy or extract, plus the shared
 * copy fields. ok checks copyTrackRefusal, then copies onto an empty destination at once or, onto
 * a track with data, asks before merging. Each action runs through copyOrMerge under a busy
 * cursor, and the destination track is shown at the end.
 */
#include "functions/copy_track/copy_track_dialog.h"

#include <cstring>

#include "dialogs/dialog_environment.h"
#include "functions/copy_track/copy_dialog_fields.h"
#include "files/pattern_track_files.h"
#include "functions/copy_track/copy_track_function.h"
#include "functions/track_copy/copy_values.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_function_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// The order follows CopyMode's values, since init selects int(mode) and command casts the
// selection back to CopyMode.
constexpr const char* const kCopyModes[] = {"OFF", "Part Copy", "Extract"};

void storeFields(FunctionDialog& frame, ValueField&) { storeCopyFields(frame); }

void init(FunctionDialog& frame) {
    for (const char* mode : kCopyModes) comboAddString(frame.dialog, kCopyModeCombo, mode);
    comboSetSelection(frame.dialog, kCopyModeCombo, int(copyValues().mode));
}

void command(FunctionDialog& frame, int id) {
    if (id == kCopyModeCombo) copyValues().mode = CopyMode(comboSelection(frame.dialog, kCopyModeCombo));
}

// Copies or merges under the hourglass; the undo history keeps both tracks when the source
// changes too (a merge of whole tracks empties it, an extract takes the part out).
void copyOrMerge(Window* window, SequencerState& state, bool (*run)(SequencerState&)) {
    bool done;
    {
        BusyCursor busy;
        done = run(state);
    }
    if (!done) warn(window, kNotEnoughMemoryText);
}

// Built from copyValues and the function locators as they are when called.
PartCopy partCopy() {
    const CopyValues& v = copyValues();
    return {{v.sourcePattern, v.sourceTrack}, {v.destinationPattern, v.destinationTrack}, functionLocators.left,
            functionLocators.right, v.mode};
}

void ok(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    CopyValues& v = copyValues();
    const TrackRef source{v.sourcePattern, v.sourceTrack};
    const TrackRef destination{v.destinationPattern, v.destinationTrack};
    // Whether this is a merge is decided from the destination before the refusal test.
    const bool merge = trackSlot(state, v.destinationPattern, v.destinationTrack).hasData;
    if (const char* refusal = copyTrackRefusal(state, source, destination)) {
        warn(window, refusal);
        // A merge refused for memory keeps the destination chosen.
        if (!merge || std::strcmp(refusal, kNotEnoughMemoryText) != 0) {
            v.destinationPattern = state.currentPattern;
            v.destinationTrack = state.currentTrack;
        }
    } else if (merge) {
        // A part or extract merge asks a yes/no question, and a whole-track merge an OK/cancel
        // question; any other answer does nothing.
        if (v.mode != CopyMode::whole) {
            if (messageBox(window, kMergeCopiedPartQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes)
                copyOrMerge(window, state, [](SequencerState& s) { return mergeCopiedPart(s, partCopy(), true); });
        } else if (messageBox(window, kMergeTracksQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) == kIdOk) {
            copyOrMerge(window, state, [](SequencerState& s) {
                const PartCopy c = partCopy();
                return mergeTracks(s, c.source, c.destination, true);
            });
        }
    } else {
        // Onto an empty destination no question is asked: whole mode copies the entire track, and
        // the other modes go through copyPart.
        copyOrMerge(window, state, [](SequencerState& s) {
            const PartCopy c = partCopy();
            return c.mode == CopyMode::whole ? copyWholeTrack(s, c.source, c.destination) : copyPart(s, c);
        });
    }
    // The destination is shown even after a refusal, by then possibly reset to the current track.
    showTrack(window, v.destinationPattern, v.destinationTrack);
}

constexpr FunctionDialogHooks kHooks{init, storeFields, command, ok, nullptr};

}  // namespace

void copyTrackCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    CopyValues& v = copyValues();
    // Source and destination both start at the current pattern and track.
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

void CopyTrackFunction::run(Window* window, int, ConductorEditor) { copyTrackCommand(window); }
