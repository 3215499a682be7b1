/*
 * Helpers that let a test's modal script reach a running dialog. fieldOver looks up a value field
 * of the frame by control id. The click and combo helpers turn a control id into a point through
 * itemRect and send real Qt mouse or key input to the window that showDialogWindow finds and
 * shows.
 */
#include "tests/gui/setup_dialog_driving.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

ValueField& fieldOver(Dialog* dialog, int controlId) {
    auto& frame = *static_cast<FunctionDialog*>(dialogUserData(dialog));
    for (int i = 0; i < frame.fieldCount; ++i)
        if (frame.fields[i].controlId == controlId) return frame.fields[i];
    // With no match, a non-fatal failure is recorded and the first field is returned, so the
    // caller still gets a reference.
    ADD_FAILURE() << "no field over control " << controlId;
    return frame.fields[0];
}

QDialog* showDialogWindow(const char* caption) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QDialog*>(top);
        if (!box || box->windowTitle() != caption) continue;
        box->show();
        QTest::qWait(30);
        return box;
    }
    ADD_FAILURE() << "no dialog " << caption;
    return nullptr;
}

void saveDialogScreenshot(const char* caption, const char* fileName) {
    QDialog* shown = showDialogWindow(caption);
    if (!shown) return;
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    EXPECT_TRUE(shown->grab().save(QString(TAVELO_BINARY_DIR "/screenshots/") + fileName));
    shown->hide();
}

void clickDialogField(QDialog* shown, Dialog* dialog, int controlId, Qt::MouseButton button, bool leftEdge) {
    ASSERT_NE(shown, nullptr);
    const Rect r = itemRect(dialog, controlId);
    // A rect from left 10 to right 50 is clicked at x 12 with leftEdge and at x 30 without it,
    // always at the vertical middle.
    const QPoint at(leftEdge ? r.left + 2 : (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mouseMove(shown, at);
    QTest::mousePress(shown, button, {}, at);
    // The 40 ms between press and release gives the dialog's timer a chance to see the button
    // held.
    QTest::qWait(40);
    QTest::mouseRelease(shown, button, {}, at);
    QTest::qWait(10);
}

void clickDialogControl(QDialog* shown, Dialog* dialog, int controlId) {
    ASSERT_NE(shown, nullptr);
    const Rect r = itemRect(dialog, controlId);
    QWidget* control = shown->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_NE(control, nullptr) << controlId;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
    QTest::qWait(10);
}

void chooseComboEntry(QDialog* shown, Dialog* dialog, int comboId, int entry) {
    ASSERT_NE(shown, nullptr);
    const Rect r = itemRect(dialog, comboId);
    QWidget* under = shown->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    while (under && !qobject_cast<QComboBox*>(under)) under = under->parentWidget();
    auto* combo = qobject_cast<QComboBox*>(under);
    ASSERT_NE(combo, nullptr) << comboId;
    ASSERT_LT(entry, combo->count()) << comboId;
    while (combo->currentIndex() != entry) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, entry > before ? Qt::Key_Down : Qt::Key_Up);
        // Stops the loop with a failure if a key leaves the choice where it was, which would
        // otherwise repeat forever.
        ASSERT_NE(combo->currentIndex(), before) << "the arrow key moves the choice";
    }
}
