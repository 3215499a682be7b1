#pragma once
#include <cstdint>

#include "platform/ui/geometry.h"

struct Canvas;
struct ScreenField;

using DrawHook = void (*)(Canvas* canvas, const ScreenField& field);

// How a field's frame is drawn.
enum FieldKind : int16_t {
    kFlatFrame = 0,
    kKnob = 1,
    kButtonFrame = 2,
    kNoFrame = 3,
};

// Stock backgrounds behind values.
constexpr int16_t kWhiteBackground = 0;
constexpr int16_t kLightGreyBackground = 1;
constexpr int16_t kWindowBackground = 1000;

// One rectangle of a program-drawn window, linked into a tree.
struct ScreenField {
    ScreenField* next;
    ScreenField* firstChild;
    int16_t kind;
    int16_t hidden;
    int16_t number;
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    int16_t framed;
    int16_t background;
    int16_t value;
    DrawHook drawHook;
};

// A tree's records in one fixed array.
struct FieldArray {
    ScreenField* records;
    int count;
};

void initialiseField(ScreenField& field, int number);
void setFieldRect(ScreenField& field, int left, int top, int right, int bottom);
Rect fieldRect(const ScreenField& field);
// Appends a record to a child list; an empty list takes it as its first element.
void appendField(ScreenField*& list, ScreenField& field);
// Depth-first through siblings and children.
bool findFieldRect(const ScreenField* tree, int number, Rect& rect);
// The record with that number (it must exist).
ScreenField& findField(FieldArray array, int number);
void hideField(FieldArray array, int number);
void showField(FieldArray array, int number);
void setSubtreeValue(ScreenField* field, int16_t value);
// The deepest field containing the point (left/top inclusive, right/bottom exclusive).
const ScreenField* hitTest(const ScreenField* tree, int x, int y);
inline int fieldNumber(const ScreenField* field) { return field ? field->number : -1; }

// Frames by kind, then the draw hook; hidden fields draw nothing.
void drawField(Canvas* canvas, const ScreenField& field);
// Every field of the list, each followed by its subtree.
void drawFieldTree(Canvas* canvas, const ScreenField* list);
