#pragma once

// Key codes of Message::KeyDown and of the accelerator table: printable keys are their
// upper-case ASCII code, the rest below.
enum KeyCode : int {
    kKeyBackspace = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    // The numeric keypad, apart from the main keys of the same sign.
    kKeyPad0 = 0x60,
    kKeyPadMultiply = 0x6A,
    kKeyPadAdd = 0x6B,
    kKeyPadEnter = 0x6C,
    kKeyPadSubtract = 0x6D,
    kKeyPadDecimal = 0x6E,
    kKeyPadDivide = 0x6F,
    kKeyF1 = 0x70,
    kKeyF12 = 0x7B,
};

enum KeyModifier : int {
    kModShift = 1,
    kModControl = 2,
    kModAlt = 4,
};

// Modifiers held at the moment of the last key message.
int keyModifiers();
