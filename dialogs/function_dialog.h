#pragma once
#include <cstdint>
#include <string>

#include "dialogs/click_rule.h"
#include "dialogs/value_fields.h"
#include "drawing/layout_units.h"
#include "drawing/screen_field.h"
#include "drawing/screen_fonts.h"
#include "platform/ui/dialog.h"
#include "platform/ui/geometry.h"
#include "song/system_texts.h"

struct Window;

constexpr int kDialogTimer = 1;
constexpr int kDialogTimerMs = 10;
constexpr int kMaxDialogFields = 32;

// What a dialog takes from the main window.
struct DialogEnvironment {
    Window* owner;
    SequencerState* state;
    const TimebaseSettings* timebase;
    int zoomLevel;
    const LayoutUnits* units;  // H steps the parts of position fields, V centres the text
    ScreenFonts* fonts;        // the fields are drawn in the normal screen font; null: the dialog's
};

// One click-to-change value over a STATIC control of the template.
struct ValueField {
    int number;
    int controlId;
    ValueFieldKind kind;
    int32_t value;      // positions: the stored value, relative to the pattern
    int32_t low;
    int32_t high;
    const char* const* choices;  // choice fields: the text of each index
    uint32_t reference;          // length fields: where the length starts
    ScreenField screen;          // over the control once the dialog is open; hidden fields are
                                 // neither drawn nor changed
};

struct FunctionDialog;

// The parts of a dialog that are its own; any of them may be null.
struct FunctionDialogHooks {
    void (*init)(FunctionDialog& frame);  // fill combo boxes and check boxes
    void (*changed)(FunctionDialog& frame, ValueField& field);  // after a click changed a value
    void (*command)(FunctionDialog& frame, int controlId);      // controls other than OK and Cancel
    void (*ok)(FunctionDialog& frame);  // the action, with the values shown
    // The text of a field where the dialog shows its own (note names, "  - "); empty: the kind's.
    std::string (*text)(const FunctionDialog& frame, const ValueField& field);
};

// The frame every function and settings dialog runs in. Fill in templateName, hooks, context,
// environment and the fields, then run it.
struct FunctionDialog {
    const char* templateName;
    const char* caption;  // null: the template's
    const FunctionDialogHooks* hooks;
    void* context;
    DialogEnvironment environment;
    PositionOffsets offsets;
    ValueField fields[kMaxDialogFields];
    int fieldCount;
    ScreenField root;    // the fields' list hangs below it
    ClickState click;
    Point pointer;       // last known pointer position in dialog client pixels
    bool timerRunning;
    bool keepOpen;       // set by the ok hook: the dialog stays open after OK
    Dialog* dialog;      // while it runs
};

ValueField& addValueField(FunctionDialog& frame, int number, int controlId, ValueFieldKind kind, int32_t value,
                          int32_t low, int32_t high);
ValueField* findValueField(FunctionDialog& frame, int number);
// The shown field under a point (hit test of the field list), none outside every field.
ValueField* valueFieldAt(FunctionDialog& frame, Point point);
std::string valueFieldText(const FunctionDialog& frame, const ValueField& field);
// Changes a field by its kind's rule for the button code at the point.
void clickValueField(FunctionDialog& frame, ValueField& field, int buttonCode, Point point);
void redrawValueField(FunctionDialog& frame, const ValueField& field);

// Offsets for a dialog with position fields: in song mode (not editing the parallel
// pattern) positions show song bar numbers; with "&Actual Position" on, the user is asked
// "Actual position?" and Yes makes the fields take song positions.
PositionOffsets askPositionOffsets(const DialogEnvironment& environment, bool mainViewShown, bool actualPosition);

// Runs the dialog modally over the owner. 1 after OK, 0 after Cancel, -1 when the template
// could not be loaded.
int runFunctionDialog(FunctionDialog& frame);
