#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/geometry.h"

struct Window;

// Dialogs run modally from templates held as C++ tables (resources/dialog_templates.h).
// Positions and sizes in a template are dialog units: x in quarters of the dialog font's
// average character width, y in eighths of its character height.
struct Dialog;

enum class ControlKind {
    Static,         // left-aligned text
    StaticCentered,
    Edit,
    MultiLineEdit,
    PushButton,
    DefaultButton,
    CheckBox,
    RadioButton,
    ComboBox,       // drop-down list
    ListBox,        // list with any number of lines selected
    GroupBox,
    Frame,          // an empty area the dialog procedure draws into
};

struct DialogControl {
    int id;
    ControlKind kind;
    const char* text;
    int x;
    int y;
    int width;
    int height;
};

struct DialogTemplate {
    const char* name;
    const char* caption;
    int x;
    int y;
    int width;
    int height;
    bool ownFont;    // the template names its font (required to run it)
    int pointSize;   // patched per zoom level before running
    const DialogControl* controls;
    int controlCount;
};

enum class DialogMessage {
    Init,             // before the dialog is shown; return 0 when focus was set by the procedure
    Command,          // wParam = control id (1 = OK, 2 = Cancel or the close box)
    Timer,            // wParam = timer id
    Paint,            // draw with dialogCanvas
    MouseMove,        // lParam = packPoint(x, y) in dialog client pixels
    LeftButtonDown,
    LeftButtonUp,
    LeftDoubleClick,
    RightButtonDown,
    RightButtonUp,
};

using DialogProc = intptr_t (*)(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t lParam);

// Runs the dialog; returns the result given to endDialog (or -1 when it could not be made).
int runDialog(Window* owner, const DialogTemplate& dialogTemplate, DialogProc procedure,
              void* userData);
void endDialog(Dialog* dialog, int result);
bool dialogEnded(const Dialog* dialog);
void* dialogUserData(const Dialog* dialog);
const char* dialogTemplateName(const Dialog* dialog);
// Sends DialogMessage::Command as if the control had been clicked.
void pressDialogButton(Dialog* dialog, int id);

// Texts are bytes as the song stores them: shown as UTF-8 when they are valid UTF-8, else as
// Latin-1. A text the user changed is given back in Latin-1, one byte per character; one left
// as it was set gives back its bytes.
void setItemText(Dialog* dialog, int id, const std::string& text);
std::string itemText(const Dialog* dialog, int id);
void limitItemText(Dialog* dialog, int id, int maxChars);
void setItemFocus(Dialog* dialog, int id);
// Selects length characters of an edit control's text from start and scrolls them into view.
void selectItemText(Dialog* dialog, int id, int start, int length);
struct TextSelection {
    int start;
    int length;
};
TextSelection itemSelection(const Dialog* dialog, int id);
// The characters of a changed text whose code lies above highestCode (255: beyond Latin-1,
// 127: beyond ASCII), each once in UTF-8, separated by blanks, and where the first one stands;
// none for a text left as it was set.
struct CharactersBeyond {
    std::string shown;
    TextSelection first;  // start -1 when there is none
};
CharactersBeyond itemCharactersBeyond(const Dialog* dialog, int id, int highestCode);
void enableItem(Dialog* dialog, int id, bool enabled);
void showItem(Dialog* dialog, int id, bool shown);
void setItemChecked(Dialog* dialog, int id, bool checked);
bool itemChecked(const Dialog* dialog, int id);
// Checks the radio button `checked` and unchecks the others of first..last: the buttons of a
// group are not exclusive by themselves.
inline void checkRadioButton(Dialog* dialog, int first, int last, int checked) {
    for (int id = first; id <= last; ++id) setItemChecked(dialog, id, id == checked);
}
void comboClear(Dialog* dialog, int id);
void comboAddString(Dialog* dialog, int id, const std::string& text);
void comboSetSelection(Dialog* dialog, int id, int index);
int comboSelection(const Dialog* dialog, int id);
void listAddString(Dialog* dialog, int id, const std::string& text);
void listSetSelected(Dialog* dialog, int id, int index, bool selected);
bool listSelected(const Dialog* dialog, int id, int index);
// A control's rectangle in the dialog's client pixels; {0,0,0,0} when there is none.
Rect itemRect(const Dialog* dialog, int id);

// The dialog's outer rectangle in screen pixels; moving keeps the size.
Rect dialogRect(const Dialog* dialog);
void moveDialog(Dialog* dialog, int left, int top);
void invalidateDialog(Dialog* dialog);

bool setDialogTimer(Dialog* dialog, int id, int periodMs);
void killDialogTimer(Dialog* dialog, int id);

struct Font;
// The value box: a one-line edit box without a frame placed exactly over a rectangle of the
// owner's client area, in the given font (null: the window font), showing the text all
// selected and taking at most maxChars. Modal. Returns the text once Enter is pressed, or
// once the box is clicked outside after a left-button release inside it; Escape cancels and
// returns the text it started with. While empty it shows what it takes, which a tip beside it
// repeats in full. A test script answers it as the dialog "DOUBLECLICKBOX" (with `takes` as
// the request's caption) with ModalAnswer::text.
std::string runValueBox(Window* owner, const Rect& clientRect, int maxChars, const std::string& text,
                        const Font* font, const std::string& takes);
