/*
 * Keeps a window's rectangles as a tree linked through next (siblings) and firstChild (children).
 * Records are set up by initialiseField and setFieldRect and chained by appendField. Lookup, hit
 * testing, value setting and drawing walk those links recursively, while findField, hideField and
 * showField scan a flat FieldArray of the same records.
 */
#include "drawing/screen_field.h"

#include <cassert>

#include "platform/ui/canvas.h"

void initialiseField(ScreenField& field, int number) {
    // Zeroes every member, so a fresh record is kFlatFrame, shown, unframed, on kWhiteBackground,
    // with no links or hook.
    field = ScreenField{};
    field.number = static_cast<int16_t>(number);
}

void setFieldRect(ScreenField& field, int left, int top, int right, int bottom) {
    field.left = static_cast<int16_t>(left);
    field.top = static_cast<int16_t>(top);
    field.right = static_cast<int16_t>(right);
    field.bottom = static_cast<int16_t>(bottom);
}

Rect fieldRect(const ScreenField& field) { return {field.left, field.top, field.right, field.bottom}; }

void appendField(ScreenField*& list, ScreenField& field) {
    field.next = nullptr;
    if (!list) {
        list = &field;
        return;
    }
    ScreenField* last = list;
    while (last->next) last = last->next;
    last->next = &field;
}

bool findFieldRect(const ScreenField* tree, int number, Rect& rect) {
    for (const ScreenField* field = tree; field; field = field->next) {
        if (field->number == number) {
            rect = fieldRect(*field);
            return true;
        }
        // Each record is checked before its children, and its children before its next sibling.
        if (findFieldRect(field->firstChild, number, rect)) return true;
    }
    return false;
}

ScreenField& findField(FieldArray array, int number) {
    for (int i = 0; i < array.count; ++i) {
        if (array.records[i].number == number) return array.records[i];
    }
    assert(!"field number not in the tree");
    return array.records[0];
}

void hideField(FieldArray array, int number) { findField(array, number).hidden = 1; }
void showField(FieldArray array, int number) { findField(array, number).hidden = 0; }

void setSubtreeValue(ScreenField* field, int16_t value) {
    // Covers this record, every later sibling and all their descendants.
    for (; field; field = field->next) {
        field->value = value;
        setSubtreeValue(field->firstChild, value);
    }
}

const ScreenField* hitTest(const ScreenField* tree, int x, int y) {
    for (const ScreenField* field = tree; field; field = field->next) {
        // Only the first sibling containing the point is followed; with no deeper match that
        // sibling itself is returned.
        if (contains(fieldRect(*field), x, y)) {
            const ScreenField* deeper = hitTest(field->firstChild, x, y);
            return deeper ? deeper : field;
        }
    }
    return nullptr;
}

namespace {

void drawFlatFrame(Canvas* canvas, const ScreenField& field) {
    int l = field.left, t = field.top, r = field.right, b = field.bottom;
    Point first[] = {{l, b}, {l, t}, {r, t}};
    Point second[] = {{r, t}, {r, b}, {l, b}};
    // On a white background both halves are black, a plain outline; otherwise grey top-left and
    // white bottom-right draw it sunken.
    bool sunken = field.background != kWhiteBackground;
    setPen(canvas, sunken ? kMidGrey : kBlack);
    drawPolyline(canvas, first, 3);
    setPen(canvas, sunken ? kWhite : kBlack);
    drawPolyline(canvas, second, 3);
}

void drawButtonFrame(Canvas* canvas, const ScreenField& field) {
    Rect rect = fieldRect(field);
    setPen(canvas, kBlack);
    setBrush(canvas, kLightGrey);
    drawRectangle(canvas, rect);
    setNoBrush(canvas);
    // A nonzero value swaps the bevel colours, drawing the button pressed.
    Color light = field.value ? kMidGrey : kWhite;
    Color dark = field.value ? kWhite : kMidGrey;
    for (int inset = 1; inset <= 2; ++inset) {
        // For rect 10,20,50,40 the rings run from 11,21 to 48,38 and from 12,22 to 47,37.
        int l = rect.left + inset, t = rect.top + inset, r = rect.right - 1 - inset, b = rect.bottom - 1 - inset;
        Point topLeft[] = {{l, b}, {l, t}, {r, t}};
        Point bottomRight[] = {{r, t}, {r, b}, {l - 1, b}};
        setPen(canvas, light);
        drawPolyline(canvas, topLeft, 3);
        setPen(canvas, dark);
        drawPolyline(canvas, bottomRight, 3);
    }
}

void drawKnob(Canvas* canvas, const ScreenField& field) {
    Rect rect = fieldRect(field);
    setNoPen(canvas);
    // Any other background keeps whatever brush the canvas already holds.
    if (field.background == kLightGreyBackground) setBrush(canvas, kDarkGreen);
    drawEllipse(canvas, rect);
    setNoBrush(canvas);
    Rect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    setPen(canvas, kMidGrey);
    drawArc(canvas, inner, 45, 180);
    setPen(canvas, kWhite);
    drawArc(canvas, inner, 225, 180);
}

}  // namespace

void drawField(Canvas* canvas, const ScreenField& field) {
    // Hidden records draw neither frame nor hook; kNoFrame and unknown kinds draw only the hook.
    if (field.hidden) return;
    switch (field.kind) {
        case kFlatFrame:
            if (field.framed) drawFlatFrame(canvas, field);
            break;
        case kKnob: drawKnob(canvas, field); break;
        case kButtonFrame: drawButtonFrame(canvas, field); break;
        default: break;
    }
    if (field.drawHook) field.drawHook(canvas, field);
}

void drawFieldTree(Canvas* canvas, const ScreenField* list) {
    for (const ScreenField* field = list; field; field = field->next) {
        drawField(canvas, *field);
        // Children follow their parent so they land on top; a hidden parent does not hide its
        // children.
        drawFieldTree(canvas, field->firstChild);
    }
}
