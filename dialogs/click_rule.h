#pragma once
#include <cstdint>

// Mouse buttons as value fields read them: 1 left, 2 right, 3 both, 0 none.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kBothButtons = 3;

constexpr uint32_t kRepeatDelayMs = 150;       // a held button repeats after this
constexpr uint32_t kDoubleClickDelayMs = 251;  // a single click waits this long for a second one

// The button that increases values (the other one decreases), program-wide; the overall
// settings choose it and the song file keeps it.
extern int increaseButton;

// Mouse state of one window that has value fields.
struct ClickState {
    bool leftDown;
    bool rightDown;
    bool leftPressed;   // pressed since the last click was taken
    bool rightPressed;
    uint32_t leftPressTime;
    uint32_t rightPressTime;
    int repeatCount;    // consecutive ticks with a button held
    uint32_t pressTime; // time of the first of those ticks
    int lastSingleButton;
};

void pressButton(ClickState& click, int button, uint32_t nowMs);
void releaseButton(ClickState& click, int button);
// Both buttons up, as when the pointer leaves over the frame.
void clearButtons(ClickState& click);
// Left + 2 x right of the held buttons.
int heldButtonCode(const ClickState& click);

// One step with the increase button, one back with the other, ten in the direction of the
// last single button when both are down. No limits.
int32_t valueStep(ClickState& click, int32_t value, int buttonCode);
// The steps a click takes (1, -1, 10, -10 or 0), for fields whose step is not one unit.
int clickSteps(ClickState& click, int buttonCode);
// 1 for the increasing button alone, -1 for the other alone, 0 otherwise: for fields that
// step through a short sequence.
int buttonDirection(int buttonCode);

// Whether a timer tick with this button code takes a step: the first tick of a hold, then
// every tick once more than 150 ms have passed since it.
bool repeatDue(ClickState& click, int buttonCode, uint32_t nowMs);

// The main window's tick rule: the button code to act with at this tick, 0 for none. With
// delayForDoubleClick (double clicks allowed and the pointer on a field with a typed entry)
// a single press waits 251 ms for a possible double click, both held buttons act at once;
// otherwise held buttons act by repeatDue. Acting clears the pressed flags.
int clickDue(ClickState& click, uint32_t nowMs, bool delayForDoubleClick);
