/*
 * Mirror Track dialog over the current track. The note field, the channel field and the exclude
 * box write straight into mirrorSettings(), which keeps them from one opening to the next. OK runs
 * mirrorPitches with those settings under a busy cursor and then shows the track.
 */
#include "functions/mirror_pitches/mirror_pitches_dialog.h"

#include <string>

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/mirror_pitches/mirror_pitches_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "resources/pitch_tempo_templates.h"
#include "song/name_tables.h"

namespace {

enum Field { kNoteField = 1, kChannelField };

std::string fieldText(const FunctionDialog&, const ValueField& field) {
    // The note field reads as a note name; the channel field gets an empty string here.
    return field.number == kNoteField ? noteText(field.value) : std::string();
}

// Only the check box is set here; the two fields get their values from addValueField.
void init(FunctionDialog& frame) { setItemChecked(frame.dialog, kMirrorExclude, mirrorSettings().exclude); }

void changed(FunctionDialog&, ValueField& field) {
    if (field.number == kNoteField) mirrorSettings().note = field.value;
    if (field.number == kChannelField) mirrorSettings().excludedChannel = field.value;
}

void command(FunctionDialog& frame, int id) {
    if (id == kMirrorExclude) mirrorSettings().exclude = itemChecked(frame.dialog, kMirrorExclude);
}

void mirror(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    {
        // The busy cursor ends before the track is shown again.
        BusyCursor busy;
        mirrorPitches(state, pattern, track, mirrorSettings());
    }
    showTrack(window, pattern, track);
}

constexpr FunctionDialogHooks kHooks{init, changed, command, mirror, fieldText};

}  // namespace

MirrorSettings& mirrorSettings() {
    static MirrorSettings kept;
    return kept;
}

void mirrorPitchesCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_MIRROR_TRACK";
    frame.hooks = &kHooks;
    frame.environment = homeDialogEnvironment(window);
    addValueField(frame, kNoteField, kMirrorNote, ValueFieldKind::plainNumber, mirrorSettings().note, 0, 127);
    // The channel is kept as 0..15.
    addValueField(frame, kChannelField, kMirrorChannel, ValueFieldKind::track, mirrorSettings().excludedChannel, 0, 15);
    runFunctionDialog(frame);
}

void MirrorPitchesFunction::run(Window* window, int, ConductorEditor) { mirrorPitchesCommand(window); }
