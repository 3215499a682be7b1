/*
 * Runs Check Track from the menus: askAndCheckTrack stops when refusedForTrack refuses the track
 * or the question is not confirmed, repairs the track under a busy cursor, shows it and reports
 * what changed. checkTrackCommand and CheckTrackFunction::run lead to it with the current pattern
 * and track.
 */
#include "functions/check_track/check_track_command.h"

#include <string>

#include "dialogs/dialog_environment.h"
#include "functions/check_track/check_track.h"
#include "functions/check_track/check_track_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

constexpr const char* kCheckTrackQuestion = "Check track?";

// What the check changed, a line for each kind, or that the track needed nothing.
std::string reportText(const CheckTrackReport& report) {
    std::string lines;
    auto line = [&lines](int count, const char* one, const char* many) {
        // Each nonzero count adds a line that starts with a newline, in the singular form for 1;
        // for example, 2 orphans give "\n2 note-offs without a note removed". An all-zero report
        // adds nothing, which gives the no-change text.
        if (count > 0) lines += "\n" + std::to_string(count) + " " + (count == 1 ? one : many);
    };
    line(report.noteOffsAdded, "note without a note-off paired (a note-off added at its start)",
         "notes without a note-off paired (a note-off added at each start)");
    line(report.orphansRemoved, "note-off without a note removed", "note-offs without a note removed");
    line(report.duplicatesRemoved, "duplicate event removed", "duplicate events removed");
    line(report.notesLeftUnpaired, "note left without a note-off: not enough memory",
         "notes left without a note-off: not enough memory");
    return lines.empty() ? "Check Track: the track needed no change." : "Check Track:" + lines;
}

}  // namespace

void askAndCheckTrack(Window* window, int pattern, int track) {
    SequencerState& state = *programValues().state;
    if (refusedForTrack(window, state, pattern, track)) return;
    // Any answer but OK leaves the track untouched.
    if (messageBox(window, kCheckTrackQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    CheckTrackReport report;
    {
        // The busy cursor lasts only for the repair and ends before the track is shown and the
        // report opens.
        BusyCursor busy;
        report = checkTrack(state, pattern, track);
    }
    showTrack(window, pattern, track);
    // Notes left unpaired for lack of pool room give the exclamation icon; every other outcome
    // gives information.
    messageBox(window, reportText(report), kProgramTitle,
               kMbOk | (report.notesLeftUnpaired > 0 ? kMbIconExclamation : kMbIconInformation));
}

void checkTrackCommand(Window* window) {
    const SequencerState& state = *programValues().state;
    askAndCheckTrack(window, state.currentPattern, state.currentTrack);
}

void CheckTrackFunction::run(Window* window, int, ConductorEditor) { checkTrackCommand(window); }
