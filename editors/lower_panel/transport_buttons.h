#pragma once

struct Window;

// The transport buttons of the lower panel (play, stop, pause, forward, rewind, record, drop).
void transportButtonClick(Window* window, int field, int buttonCode);
// The transport's keys (keypad and the laptop keys beside it, Space, F1 to F12, B); false for
// any other key.
bool transportKey(Window* window, int key, int modifiers);
// Every timer tick: pending locates, song position output, the pictures of the buttons.
void transportTick(Window* window);
