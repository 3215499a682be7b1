/*
 * Holds the control layouts of the Mirror Track and Process Tempo Track dialogs as constant tables
 * and looks them up by template name through findTemplateIn. Each control row carries its id from
 * PitchTempoControl, its kind and its text. Each template points at its row table and stores the
 * row count taken with std::size, so adding a row needs no count kept by hand.
 */
#include "resources/pitch_tempo_templates.h"

#include "resources/template_search.h"

#include <iterator>

namespace {

using C = ControlKind;

constexpr DialogControl kMirrorTrack[] = {
    {-1, C::Static, "Mirror Note", 10, 12, 70, 10},
    {kMirrorNote, C::Static, "", 112, 10, 44, 12},
    {kMirrorExclude, C::CheckBox, "Exclude MIDI Channel", 10, 30, 100, 12},
    {kMirrorChannel, C::Static, "", 112, 30, 44, 12},
    {1, C::DefaultButton, "OK", 14, 52, 50, 14},
    {2, C::PushButton, "Cancel", 102, 52, 50, 14},
};

// Its two apply buttons carry their own ids rather than 1, both labelled OK. The CANCEL button is
// the one with id 2 and the default kind.
constexpr DialogControl kProcessTempoTrack[] = {
    {-1, C::GroupBox, "", 4, 4, 236, 30},
    {-1, C::Static, "Change all Tempo events", 10, 16, 108, 10},
    {kTempoPercent, C::Static, "", 120, 14, 40, 12},
    {-1, C::Static, "%", 164, 16, 10, 10},
    {kTempoApplyPercent, C::PushButton, "OK", 184, 13, 50, 14},
    {-1, C::GroupBox, "", 4, 38, 236, 52},
    {-1, C::Static, "Start Tempo", 10, 50, 50, 10},
    {kTempoStartTempo, C::Static, "", 62, 48, 36, 12},
    {kTempoStartPosition, C::Static, "", 104, 48, 76, 12},
    {-1, C::Static, "End Tempo", 10, 70, 50, 10},
    {kTempoEndTempo, C::Static, "", 62, 68, 36, 12},
    {kTempoEndPosition, C::Static, "", 104, 68, 76, 12},
    {kTempoApplyRamp, C::PushButton, "OK", 184, 58, 50, 14},
    {2, C::DefaultButton, "CANCEL", 97, 96, 50, 14},
};

constexpr DialogTemplate kTemplates[] = {
    {"DIALOG_MIRROR_TRACK", "Mirror Track", 0, 0, 166, 72, true, 10, kMirrorTrack,
     static_cast<int>(std::size(kMirrorTrack))},
    {"DIALOG_PROCESS_TEMPO_TRK", "Process Tempo Track", 0, 0, 244, 116, true, 10, kProcessTempoTrack,
     static_cast<int>(std::size(kProcessTempoTrack))},
};

}  // namespace

const DialogTemplate* findPitchTempoTemplate(const char* name) {
    return findTemplateIn(kTemplates, name);
}
