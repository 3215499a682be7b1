/*
 * Shows the segment copy dialog for one track or, with wholePattern, for all tracks of a pattern,
 * and runs the copy on OK. Source and destination start at the current pattern and track. The
 * shared copy fields and the position and copies fields take their values from copyValues, and
 * storeFields writes them back. ok then rebuilds a SegmentCopy from those values and the function
 * locators: it refuses, asks about an overlap, copies under a busy cursor and shows the
 * destination.
 */
#include "functions/copy_segment/copy_segment_dialog.h"

#include "dialogs/dialog_environment.h"
#include "functions/copy_segment/copy_segment_function.h"
#include "functions/copy_track/copy_dialog_fields.h"
#include "files/pattern_track_files.h"
#include "functions/copy_segment/copy_segment.h"
#include "functions/track_copy/copy_values.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_function_templates.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// The upper bound of the copies field, the same limit the command-line verb parses with.
constexpr int kMaxCopies = 99;

// The dialog's own fields are numbered after the shared copy fields, so findValueField never
// confuses them.
enum Field { kPositionField = kFirstOwnField, kCopiesField };

// Reached through frame.context, it points at an object on copySegmentCommand's stack that lasts
// while the dialog runs.
struct SegmentDialog {
    bool wholePattern;
};

// Stores the shared fields first, then position and copies; the field passed in is not used.
void storeFields(FunctionDialog& frame, ValueField&) {
    storeCopyFields(frame);
    copyValues().position = findValueField(frame, kPositionField)->value;
    copyValues().copies = findValueField(frame, kCopiesField)->value;
}

void init(FunctionDialog& frame) {
    // The source and destination track texts are shown only for a whole pattern.
    const bool wholePattern = static_cast<SegmentDialog*>(frame.context)->wholePattern;
    setItemChecked(frame.dialog, kSegmentReplace, copyValues().replace);
    showItem(frame.dialog, kSegmentSourceTracksText, wholePattern);
    showItem(frame.dialog, kSegmentDestinationTracksText, wholePattern);
}

void command(FunctionDialog& frame, int id) {
    // Each click on the replace box is written straight into copyValues.
    if (id == kSegmentReplace) copyValues().replace = itemChecked(frame.dialog, kSegmentReplace);
}

bool ask(Window* window, const char* question) {
    return messageBox(window, question, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes;
}

// The tracks are passed apart from the values, so the whole-pattern loop can give each track t as
// both source and destination.
SegmentCopy segmentOf(const CopyValues& v, int sourceTrack, int destinationTrack) {
    return {{v.sourcePattern, sourceTrack},     {v.destinationPattern, destinationTrack}, functionLocators.left,
            functionLocators.right,             v.position,                               v.copies,
            v.replace};
}

void ok(FunctionDialog& frame) {
    const bool wholePattern = static_cast<SegmentDialog*>(frame.context)->wholePattern;
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    CopyValues& v = copyValues();
    if (const char* refusal = copySegmentRefusal(state, segmentOf(v, v.sourceTrack, v.destinationTrack), wholePattern))
        return warn(window, refusal);
    // A no to the overlap question leaves everything unchanged.
    if (segmentOverlaps(segmentOf(v, v.sourceTrack, v.destinationTrack), wholePattern) && !ask(window, kOverlapQuestion))
        return;
    if (!wholePattern) {
        // The grid's selection stays behind: the copies carry none.
        if (programValues().edited.open && trackSlot(state, v.sourcePattern, v.sourceTrack).hasData)
            clearNoteSelection(state, trackSlot(state, v.sourcePattern, v.sourceTrack).firstEvent);
        bool done;
        {
            BusyCursor busy;
            done = copySegment(state, segmentOf(v, v.sourceTrack, v.destinationTrack));
        }
        if (!done) warn(window, kNotEnoughMemoryText);
    } else {
        bool done = true;
        {
            BusyCursor busy;
            // The loop stops at the first track that runs short of memory; the tracks copied
            // before it keep their copies.
            for (int t = 0; t < kTracksPerPattern && done; ++t) done = copySegment(state, segmentOf(v, t, t));
        }
        if (!done) warn(window, kNotEnoughMemoryText, kMbIconError);
    }
    // A whole-pattern copy keeps the current track and shows it in the destination pattern.
    showTrack(window, v.destinationPattern, wholePattern ? state.currentTrack : v.destinationTrack);
}

constexpr FunctionDialogHooks kHooks{init, storeFields, command, ok, nullptr};

}  // namespace

void copySegmentCommand(Window* window, bool wholePattern) {
    SequencerState& state = *programValues().state;
    // While recording, the dialog does not open.
    if (refusedWhileRecording(window, state)) return;
    CopyValues& v = copyValues();
    v.sourcePattern = v.destinationPattern = state.currentPattern;
    v.sourceTrack = v.destinationTrack = state.currentTrack;
    SegmentDialog context{wholePattern};
    FunctionDialog frame{};
    frame.templateName = "DIALOG_COPY_SEGMENT";
    frame.caption = wholePattern ? "Copy Pattern Segment" : "Copy Track Segment";
    frame.hooks = &kHooks;
    frame.context = &context;
    frame.environment = homeDialogEnvironment(window);
    frame.offsets = askPositionOffsets(frame.environment, mainViewShown(), programValues().preferences.actualPosition);
    addCopyFields(frame, !wholePattern);
    addValueField(frame, kPositionField, kSegmentPosition, ValueFieldKind::position, v.position, 0, kLastTick);
    addValueField(frame, kCopiesField, kSegmentCopies, ValueFieldKind::plainNumber, v.copies, 1, kMaxCopies);
    runFunctionDialog(frame);
}

void CopySegmentFunction::run(Window* window, int id, ConductorEditor) {
    // Only kCopyPatternSegmentCommand opens the whole-pattern form; any other id opens the
    // single-track form.
    copySegmentCommand(window, id == kCopyPatternSegmentCommand);
}
