/*
 * Dialog for Insert and Delete Measures. The two locator fields write straight into
 * functionLocators. The all-tracks/current-track choice is kept in values() between openings, next
 * to the tempo and signature check boxes. Opened from a conductor editor, the dialog works on that
 * editor's track and the other conductor track if checked. Otherwise it changes the MIDI tracks
 * first and then the checked conductor tracks in song ticks. After a change the engine is
 * relocated and the current track shown again.
 */
#include "functions/measures/measures_dialog.h"

#include <algorithm>

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "files/pattern_track_files.h"
#include "functions/measures/measures.h"
#include "functions/measures/measures_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_change_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/timebase.h"
#include "transport/engine_control.h"

namespace {

enum Field { kLeftField = 1, kRightField };

// Kept between uses while the program runs.
struct MeasuresValues {
    bool currentTrackOnly = false;
};

MeasuresValues& values() {
    static MeasuresValues kept;
    return kept;
}

struct MeasuresDialog {
    bool remove;
    ConductorEditor editor;
};

// frame.context points to the MeasuresDialog on measuresCommand's stack, which lives while
// runFunctionDialog runs.
MeasuresDialog& context(FunctionDialog& frame) { return *static_cast<MeasuresDialog*>(frame.context); }

// In a conductor editor the scope buttons are greyed, and the check boxes start on that editor's
// track alone. Otherwise they follow whether the tempo and signature tracks are switched on.
void init(FunctionDialog& frame) {
    const ConductorEditor editor = context(frame).editor;
    const SequencerState& state = *frame.environment.state;
    checkRadioButton(frame.dialog, kMeasuresAllTracks, kMeasuresCurrentTrack,
                     values().currentTrackOnly ? kMeasuresCurrentTrack : kMeasuresAllTracks);
    if (editor != ConductorEditor::none) {
        enableItem(frame.dialog, kMeasuresAllTracks, false);
        enableItem(frame.dialog, kMeasuresCurrentTrack, false);
    }
    const bool tempo = editor == ConductorEditor::none ? state.tempoTrackOn != 0 : editor == ConductorEditor::tempo;
    const bool signature =
        editor == ConductorEditor::none ? state.signatureTrackOn != 0 : editor == ConductorEditor::signature;
    setItemChecked(frame.dialog, kMeasuresTempoTrack, tempo);
    setItemChecked(frame.dialog, kMeasuresSignatureTrack, signature);
}

// Any edit copies both fields into functionLocators, so run and ok read the values shown.
void changed(FunctionDialog& frame, ValueField&) {
    functionLocators.left = findValueField(frame, kLeftField)->value;
    functionLocators.right = findValueField(frame, kRightField)->value;
}

// Only the two scope buttons are handled; any other id is ignored.
void command(FunctionDialog& frame, int id) {
    if (id != kMeasuresAllTracks && id != kMeasuresCurrentTrack) return;
    values().currentTrackOnly = id == kMeasuresCurrentTrack;
    checkRadioButton(frame.dialog, kMeasuresAllTracks, kMeasuresCurrentTrack, id);
}

// The message of a refusal or a warning; false when the change was refused.
bool report(Window* window, MeasuresResult result) {
    const bool refused = measuresRefused(result);
    const char* message = measuresMessage(result);
    // A refusal shows an error icon, a time-shift warning an exclamation.
    if (message) warn(window, message, refused ? kMbIconError : kMbIconExclamation);
    return !refused;
}

// The MIDI tracks of the scope; false when refused, so that the conductor tracks stay in
// step with them.
bool changeMidiTracks(Window* window, SequencerState& state, uint32_t a, uint32_t b, bool remove) {
    const int pattern = state.currentPattern;
    const int track = values().currentTrackOnly ? state.currentTrack : kAllMidiTracks;
    // The refusal is checked before the busy cursor appears. trackMeasures checks it again itself.
    if (!report(window, trackMeasuresRefusal(state, a, b, remove, pattern, track))) return false;
    BusyCursor busy;
    return report(window, trackMeasures(state, a, b, remove, pattern, track));
}

void run(Window* window, SequencerState& state, const MeasuresDialog& d, bool tempo, bool signature) {
    const uint32_t a = uint32_t(functionLocators.left);
    const uint32_t b = uint32_t(functionLocators.right);
    const bool remove = d.remove;
    // In a conductor editor the editor's own track changes even when its box is unchecked, after
    // the other conductor track. A refusal of one does not stop the other.
    switch (d.editor) {
        case ConductorEditor::tempo:
            if (signature) report(window, signatureMeasures(state, a, b, remove));
            report(window, tempoMeasures(state, a, b, remove));
            return;
        case ConductorEditor::signature:
            if (tempo) report(window, tempoMeasures(state, a, b, remove));
            report(window, signatureMeasures(state, a, b, remove));
            return;
        case ConductorEditor::none: break;
    }
    // A refusal leaves the conductor tracks alone too.
    if (!changeMidiTracks(window, state, a, b, remove)) return;
    // The conductor tracks hold song ticks, the MIDI tracks pattern ticks.
    const int32_t o = state.songMode ? songPositionOffset(state, mainViewShown()) : 0;
    // Negative song ticks are clamped, e.g. a = 100 with o = −200 gives songA = 0.
    const uint32_t songA = uint32_t(std::max<int64_t>(int64_t(a) + o, 0));
    const uint32_t songB = uint32_t(std::max<int64_t>(int64_t(b) + o, 0));
    if (tempo) report(window, tempoMeasures(state, songA, songB, remove));
    if (signature) report(window, signatureMeasures(state, songA, songB, remove));
}

void ok(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    const MeasuresDialog& d = context(frame);
    const bool allTracks = !values().currentTrackOnly;
    // Only the MIDI current-track scope needs data on the track; conductor editors skip this
    // check.
    if (d.editor == ConductorEditor::none && !allTracks &&
        !trackSlot(state, state.currentPattern, state.currentTrack).hasData) {
        messageBox(window, kNoDataOnTrackMessage, kProgramTitle, kMbOk | kMbIconError);
        return;
    }
    const bool tempo = itemChecked(frame.dialog, kMeasuresTempoTrack);
    const bool signature = itemChecked(frame.dialog, kMeasuresSignatureTrack);
    // Reversed locators are refused. Equal ones pass, and the measures functions then change
    // nothing.
    if (functionLocators.right < functionLocators.left) {
        messageBox(window, kLocatorsReversedMessage, kProgramTitle, kMbOk | kMbIconError);
        return;
    }
    run(window, state, d, tempo, signature);
    // Relocating to the current position makes the engine pick up the moved events.
    locateEngine(state, state.position.load());
    showTrack(window, state.currentPattern, state.currentTrack);
}

constexpr FunctionDialogHooks kHooks{init, changed, command, ok, nullptr};

}  // namespace

void measuresCommand(Window* window, bool remove, ConductorEditor editor) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    MeasuresDialog context{remove, editor};
    FunctionDialog frame{};
    frame.templateName = "DIALOG_DELETE_MEASURES";
    // One template serves both commands; only the caption and the remove flag differ.
    frame.caption = remove ? "DELETE MEASURES" : "INSERT MEASURES";
    frame.hooks = &kHooks;
    frame.context = &context;
    frame.environment = homeDialogEnvironment(window);
    // The conductor editors show and take song ticks.
    if (editor == ConductorEditor::none)
        frame.offsets = askPositionOffsets(frame.environment, mainViewShown(), programValues().preferences.actualPosition);
    // Both locators range from 0 to kLastTick.
    addValueField(frame, kLeftField, kMeasuresLeftLocator, ValueFieldKind::position, functionLocators.left, 0, kLastTick);
    addValueField(frame, kRightField, kMeasuresRightLocator, ValueFieldKind::position, functionLocators.right, 0,
                  kLastTick);
    runFunctionDialog(frame);
}

void MeasuresFunction::run(Window* window, int id, ConductorEditor editor) {
    // Any id other than Delete Measures inserts.
    measuresCommand(window, id == kDeleteMeasuresCommand, editor);
}
