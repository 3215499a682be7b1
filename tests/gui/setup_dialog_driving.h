#pragma once
// Driving the Options dialogs from a test's modal script: their value fields and their
// window, which the script may show to click it or to take its picture.
#include <QDialog>
#include <Qt>

#include "dialogs/function_dialog.h"

// The value field over a control of a running dialog of the function dialog frame.
ValueField& fieldOver(Dialog* dialog, int controlId);
// The window of the running dialog with this caption, shown; null (and a failure) when none.
QDialog* showDialogWindow(const char* caption);
// Shows the dialog, saves its picture as screenshots/<fileName> and hides it again.
void saveDialogScreenshot(const char* caption, const char* fileName);
// A value field pressed with one mouse button until the dialog's timer took the click; at the
// field's left edge when asked, where a length field steps its bars.
void clickDialogField(QDialog* shown, Dialog* dialog, int controlId, Qt::MouseButton button, bool leftEdge = false);
// A push button, check box or radio button of the running dialog clicked near its left edge,
// as the user clicks it.
void clickDialogControl(QDialog* shown, Dialog* dialog, int controlId);
// An entry of a combo box of the shown dialog chosen as a user does with the arrow keys: each
// step is an activation, which the dialog's procedure receives as the combo box's command.
void chooseComboEntry(QDialog* shown, Dialog* dialog, int comboId, int entry);
