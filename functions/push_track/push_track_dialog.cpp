/*
 * Runs the Push Track dialog. A static PushValues keeps the direction and amount between openings.
 * The radio buttons set the direction and the amount field sets the distance. The ok hook pushes
 * the current track and redraws it.
 */
#include "functions/push_track/push_track_dialog.h"

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "functions/push_track/push_track.h"
#include "functions/push_track/push_track_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "resources/track_change_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"

namespace {

enum Field { kAmountField = 1 };

// Kept between uses while the program runs.
struct PushValues {
    // The amount is always entered as a positive number; backward makes ok negate it.
    bool backward = false;
    int32_t amount = 0;
};

PushValues& values() {
    static PushValues kept;
    return kept;
}

void init(FunctionDialog& frame) {
    checkRadioButton(frame.dialog, kPushForward, kPushBackward, values().backward ? kPushBackward : kPushForward);
}

void changed(FunctionDialog& frame, ValueField&) { values().amount = findValueField(frame, kAmountField)->value; }

void command(FunctionDialog& frame, int id) {
    // Only the two direction buttons matter here; other commands leave the values unchanged.
    if (id != kPushForward && id != kPushBackward) return;
    values().backward = id == kPushBackward;
    checkRadioButton(frame.dialog, kPushForward, kPushBackward, id);
}

void ok(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    // Takes the track from the dialog environment's state, not from the program values.
    SequencerState& state = *frame.environment.state;
    const PushValues& v = values();
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    const TrackSlot& slot = trackSlot(state, pattern, track);
    // An empty track is skipped silently, with no busy cursor and no redraw.
    if (!slot.firstEvent || isChainEnd(slot.firstEvent)) return;
    {
        BusyCursor busy;
        // pushTrack may move less than asked, and its result is not shown.
        pushTrack(state, v.backward ? -v.amount : v.amount, pattern, track);
    }
    showTrack(window, pattern, track);
}

constexpr FunctionDialogHooks kHooks{init, changed, command, ok, nullptr};

}  // namespace

void pushTrackCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_PUSH_TRACK";
    frame.hooks = &kHooks;
    frame.environment = homeDialogEnvironment(window);
    // The amount runs from 0 to kLastTick and is shown against a reference position taken from the
    // state and the main view.
    addValueField(frame, kAmountField, kPushAmount, ValueFieldKind::length, values().amount, 0, kLastTick).reference =
        lengthReferencePosition(state, mainViewShown());
    runFunctionDialog(frame);
}

void PushTrackFunction::run(Window* window, int, ConductorEditor) { pushTrackCommand(window); }
