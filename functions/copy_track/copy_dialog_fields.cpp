/*
 * Adds the fields all copy dialogs share and reads them back, moving values between copyValues,
 * the function locators and the dialog.
 */
#include "functions/copy_track/copy_dialog_fields.h"

#include "functions/track_copy/copy_values.h"
#include "program/function_locators.h"
#include "resources/track_function_templates.h"

void addCopyFields(FunctionDialog& frame, bool withTracks) {
    const CopyValues& v = copyValues();
    // Patterns range from 0 to kTakePattern-1, and tracks from 0 to kTracksPerPattern-1.
    addValueField(frame, kSourcePatternField, kCopySourcePattern, ValueFieldKind::pattern, v.sourcePattern, 0,
                  kTakePattern - 1);
    addValueField(frame, kSourceTrackField, kCopySourceTrack, ValueFieldKind::track, v.sourceTrack, 0,
                  kTracksPerPattern - 1)
        .screen.hidden = !withTracks;
    addValueField(frame, kDestinationPatternField, kCopyDestinationPattern, ValueFieldKind::pattern,
                  v.destinationPattern, 0, kTakePattern - 1);
    addValueField(frame, kDestinationTrackField, kCopyDestinationTrack, ValueFieldKind::track, v.destinationTrack, 0,
                  kTracksPerPattern - 1)
        .screen.hidden = !withTracks;
    addValueField(frame, kLeftField, kCopyLeftLocator, ValueFieldKind::position, functionLocators.left, 0, kLastTick);
    addValueField(frame, kRightField, kCopyRightLocator, ValueFieldKind::position, functionLocators.right, 0, kLastTick);
}

void storeCopyFields(FunctionDialog& frame) {
    CopyValues& v = copyValues();
    const auto value = [&frame](int number) { return findValueField(frame, number)->value; };
    v.sourcePattern = value(kSourcePatternField);
    v.destinationPattern = value(kDestinationPatternField);
    // The hidden state of the source track field stands for both track fields. When they are
    // hidden, the tracks keep whatever the command set before opening the dialog.
    if (!findValueField(frame, kSourceTrackField)->screen.hidden) {
        v.sourceTrack = value(kSourceTrackField);
        v.destinationTrack = value(kDestinationTrackField);
    }
    // The locators are written straight into the global functionLocators, which the copy functions
    // read afterwards.
    functionLocators.left = value(kLeftField);
    functionLocators.right = value(kRightField);
}
