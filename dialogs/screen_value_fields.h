#pragma once
#include <cstdint>

#include "dialogs/click_rule.h"
#include "drawing/screen_field.h"
#include "platform/ui/geometry.h"
#include "song/timebase.h"

struct Canvas;

// A window's value fields as a click changes and redraws them: the main window, the track
// list, the editors and the mixer each pass their own field array and click state.
struct ValueFieldWindow {
    Canvas* canvas;        // drawn with the font already selected
    FieldArray fields;
    ClickState* click;
    int rowHeight;         // V
    int textOffset;        // of the selected font
    int cellWidth;         // H
    const SequencerState* state;
    const TimebaseSettings* timebase;
};

// Steps field `number` with the button code, keeps it within low..high, redraws it as
// " %ld" (one more when fromOne, so that index 0 shows as 1) and returns it.
int32_t numberField(const ValueFieldWindow& window, int buttonCode, int number, int32_t value, int32_t low,
                    int32_t high, bool fromOne);

// Steps the part of position field `number` under the point, keeps it within low..high,
// redraws it as the position display of value + displayBase and returns it.
int32_t positionField(const ValueFieldWindow& window, int buttonCode, Point point, int number, int32_t value,
                      int32_t displayBase, int32_t low, int32_t high);
