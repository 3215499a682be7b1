#pragma once
#include <cstdint>

struct Window;
struct Dialog;
enum class DialogMessage;

// "&Note Pad": edits the song's note pad text.
void showNotePad(Window* window);
intptr_t NOTEPADDLGPROC(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t lParam);
