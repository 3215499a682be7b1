/*
 * Click handlers for plain number and position fields in windows other than the dialogs. Each one
 * steps the value by the shared rules in value_fields, redraws the field's rectangle on the
 * window's canvas at once, and returns the new value for the caller to store.
 */
#include "dialogs/screen_value_fields.h"

#include <algorithm>
#include <climits>

#include "dialogs/value_fields.h"
#include "drawing/drawing_helpers.h"

int32_t numberField(const ValueFieldWindow& window, int buttonCode, int number, int32_t value, int32_t low,
                    int32_t high, bool fromOne) {
    const int32_t stepped = stepNumber(*window.click, buttonCode, value, low, high);
    const ScreenField& field = findField(window.fields, number);
    drawTextInField(window.canvas, fieldRect(field), numberText(stepped, fromOne), false, field.background,
                    window.rowHeight, window.textOffset);
    return stepped;
}

int32_t positionField(const ValueFieldWindow& window, int buttonCode, Point point, int number, int32_t value,
                      int32_t displayBase, int32_t low, int32_t high) {
    const ScreenField& field = findField(window.fields, number);
    // Which part is stepped (bar, beat, unit or tick) depends on how far the pointer is from the
    // field's right edge, counted in character cells.
    const PositionPart part = positionPartAt(point.x, field.right, window.cellWidth, window.timebase->simpleBarDisplay);
    const int32_t stepped = stepPositionField(*window.state, *window.timebase, *window.click, buttonCode, part, value,
                                              displayBase, low, high);
    // The sum is formed in 64 bits and clamped to 0..INT32_MAX, so a negative or overflowing
    // display base still gives a printable position; only the returned value is stored.
    const int64_t shown = std::clamp<int64_t>(int64_t(stepped) + displayBase, 0, INT32_MAX);
    drawTextInField(window.canvas, fieldRect(field), positionText(*window.state, *window.timebase, uint32_t(shown)),
                    false, field.background, window.rowHeight, window.textOffset);
    return stepped;
}
