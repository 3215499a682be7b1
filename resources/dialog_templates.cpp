/*
 * Holds the program's own dialog templates (about box, note pad, one-line name box) and finds any
 * template by name, trying this file's table first, then the track function, track change, setup,
 * pitch and tempo, and value dialog tables in turn.
 */
#include "resources/dialog_templates.h"

#include "resources/pitch_tempo_templates.h"
#include "resources/setup_dialog_templates.h"
#include "resources/template_search.h"
#include "resources/track_change_templates.h"
#include "resources/track_function_templates.h"
#include "resources/value_dialog_templates.h"

#include <iterator>

namespace {

using C = ControlKind;

// The label controls share id -1; the empty static beside "Free events:" has an id of its own,
// kAboutFreeEvents.
constexpr DialogControl kAboutBox[] = {
    {-1, C::StaticCentered, "TAVELO (TM)", 10, 8, 140, 10},
    {-1, C::StaticCentered, "MIDI Sequencer", 10, 20, 140, 10},
    {-1, C::StaticCentered, "Version 2.85", 10, 32, 140, 10},
    {-1, C::Static, "Free events:", 30, 50, 60, 10},
    {kAboutFreeEvents, C::Static, "", 90, 50, 50, 10},
    {1, C::DefaultButton, "OK", 60, 68, 40, 14},
};

constexpr DialogControl kNotePadBox[] = {
    {kNotePadEdit, C::MultiLineEdit, "", 6, 6, 188, 80},
    {1, C::DefaultButton, "OK", 40, 92, 50, 14},
    {2, C::PushButton, "CANCEL", 110, 92, 50, 14},
};

// One row: the name, then its buttons; opened over the row of the name.
constexpr DialogControl kEditTextBox[] = {
    {kEditTextField, C::Edit, "", 4, 3, 56, 12},
    {1, C::DefaultButton, "OK", 64, 3, 30, 12},
    {2, C::PushButton, "Cancel", 98, 3, 30, 12},
};

// Each entry gets its control count from std::size of its array, so adding a control needs no
// count change.
constexpr DialogTemplate kTemplates[] = {
    {"ABOUTBOX", "About TAVELO", 0, 0, 160, 88, true, 10, kAboutBox,
     static_cast<int>(std::size(kAboutBox))},
    {"NOTE_PAD_BOX", "Note Pad", 0, 0, 200, 112, true, 10, kNotePadBox,
     static_cast<int>(std::size(kNotePadBox))},
    {"EDITTEXTBOX", "Name", 0, 0, 132, 18, true, 10, kEditTextBox, static_cast<int>(std::size(kEditTextBox))},
};

}  // namespace

// The first table that knows the name wins, so a name in this file's table hides the same name in
// the others; the value dialogs' answer, null or not, is returned as it is.
const DialogTemplate* findDialogTemplate(const char* name) {
    if (const DialogTemplate* own = findTemplateIn(kTemplates, name)) return own;
    if (const DialogTemplate* function = findTrackFunctionTemplate(name)) return function;
    if (const DialogTemplate* change = findTrackChangeTemplate(name)) return change;
    if (const DialogTemplate* setup = findSetupDialogTemplate(name)) return setup;
    if (const DialogTemplate* pitchTempo = findPitchTempoTemplate(name)) return pitchTempo;
    return findValueDialogTemplate(name);
}
