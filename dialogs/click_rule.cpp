/*
 * Turns mouse presses, releases and timer ticks into steps of value fields. pressButton and
 * releaseButton keep a ClickState's held flags and its pressed-since-taken flags, and
 * heldButtonCode combines the held flags into a code. On each tick, repeatDue or clickDue decides
 * whether that code acts. valueStep turns it into a change, with the program-wide increaseButton
 * choosing the direction and lastSingleButton steering steps made with both buttons.
 */
#include "dialogs/click_rule.h"

int increaseButton = kLeftButton;

void pressButton(ClickState& click, int button, uint32_t nowMs) {
    if (button == kLeftButton) {
        click.leftDown = true;
        click.leftPressed = true;
        click.leftPressTime = nowMs;
    } else if (button == kRightButton) {
        click.rightDown = true;
        click.rightPressed = true;
        click.rightPressTime = nowMs;
    }
}

void releaseButton(ClickState& click, int button) {
    if (button == kLeftButton) click.leftDown = false;
    if (button == kRightButton) click.rightDown = false;
}

void clearButtons(ClickState& click) {
    click.leftDown = false;
    click.rightDown = false;
}

int heldButtonCode(const ClickState& click) {
    // Both buttons held give 1 + 2 = 3, which is kBothButtons.
    return (click.leftDown ? kLeftButton : 0) + (click.rightDown ? kRightButton : 0);
}

int32_t valueStep(ClickState& click, int32_t value, int buttonCode) {
    // Anything but the right button (a damaged song file, say) leaves the left one increasing.
    const int increase = increaseButton == kRightButton ? kRightButton : kLeftButton;
    const int decrease = increase == kLeftButton ? kRightButton : kLeftButton;
    if (buttonCode == increase) {
        click.lastSingleButton = increase;
        return value + 1;
    }
    if (buttonCode == decrease) {
        click.lastSingleButton = decrease;
        return value - 1;
    }
    // Both buttons step ten toward the last single button. In a fresh state, where no button has
    // yet been used alone, the value stays as it is.
    if (buttonCode == kBothButtons) {
        if (click.lastSingleButton == increase) return value + 10;
        if (click.lastSingleButton == decrease) return value - 10;
    }
    return value;
}

int clickSteps(ClickState& click, int buttonCode) { return valueStep(click, 0, buttonCode); }

int buttonDirection(int buttonCode) {
    if (buttonCode != kLeftButton && buttonCode != kRightButton) return 0;
    ClickState click{};
    // A fresh state is enough because only single-button codes get here, and valueStep reads no
    // earlier state for those.
    return valueStep(click, 0, buttonCode);
}

bool repeatDue(ClickState& click, int buttonCode, uint32_t nowMs) {
    if (buttonCode == 0) {
        click.repeatCount = 0;
        return false;
    }
    ++click.repeatCount;
    if (click.repeatCount == 1) {
        click.pressTime = nowMs;
        return true;
    }
    // The unsigned difference stays right across a wrap of the millisecond clock. With a first
    // tick at 1000, steps fire on every tick from 1151 on.
    return nowMs - click.pressTime > kRepeatDelayMs;
}

namespace {

// The buttons pressed since the last click was taken, held or not.
int pressedButtonCode(const ClickState& click) {
    return (click.leftPressed ? kLeftButton : 0) + (click.rightPressed ? kRightButton : 0);
}

}  // namespace

int clickDue(ClickState& click, uint32_t nowMs, bool delayForDoubleClick) {
    int code = 0;
    if (delayForDoubleClick) {
        if (heldButtonCode(click) == 0) click.repeatCount = 0;
        const bool bothHeld = click.leftDown && click.rightDown;
        bool waited = true;
        // When exactly one button was pressed since the last take, it waits the double-click delay
        // from its own press; with both or neither pressed there is nothing to wait for.
        if (click.leftPressed != click.rightPressed) {
            const uint32_t pressedAt = click.leftPressed ? click.leftPressTime : click.rightPressTime;
            waited = nowMs - pressedAt >= kDoubleClickDelayMs;
        }
        if (!waited && !bothHeld) return 0;
        code = heldButtonCode(click);
        // A press already released before this tick still acts once, through its pressed flag.
        if (code == 0) code = pressedButtonCode(click);
    } else {
        // A press since the last tick is a new click, also when no tick saw the release
        // before it or after it: it acts at once and waits its own repeat delay.
        code = heldButtonCode(click);
        if (click.leftPressed || click.rightPressed) {
            click.repeatCount = 0;
            if (code == 0) code = pressedButtonCode(click);
        }
        if (!repeatDue(click, code, nowMs)) return 0;
    }
    if (code == 0) return 0;
    click.leftPressed = false;
    click.rightPressed = false;
    return code;
}
