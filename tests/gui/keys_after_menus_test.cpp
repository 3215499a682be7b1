// The keys of the main window reach the program wherever the focus went: after a menu of
// the menu bar was opened and closed by the mouse or by the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>

#include "app/shell_state.h"
#include "app/song_commands.h"
#include "editors/home/home_view.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kCloseEditor = 5250;  // the editor's "OK"

class KeysAfterMenusTest : public ProgramWindowFixture {
protected:
    void beforeClose() override { state().stopped.store(1); }

    static QMainWindow* frame() { return qobject_cast<QMainWindow*>(client()->window()); }
    static QMenuBar* bar() { return frame()->menuBar(); }
    static QPoint titleOf(int menu) { return bar()->actionGeometry(bar()->actions()[menu]).center(); }
    // The key goes where the window system sends it: to the widget with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : frame(), key, modifiers);
        QTest::qWait(30);
    }
    static bool menuOpen() { return QApplication::activePopupWidget() != nullptr; }
};

TEST_F(KeysAfterMenusTest, AcceleratorsAndKeysWorkAfterAMenuWasClosed) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    saveChangesAnswer = kIdCancel;  // the song stays: the event list needs its note
    ASSERT_TRUE(storeRecords(state(), 0, 0, {noteOn(3072, 60), noteOff(3264, 60)}));
    state().currentTrack = 0;
    const struct {
        const char* how;
        std::function<void()> open;
        std::function<void()> close;
    } menus[] = {
        // Alt with a letter still opens its menu.
        {"opened with Alt+F, closed with Escape", [] { press(Qt::Key_F, Qt::AltModifier); },
         [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); }},
        {"opened by a click, closed with Escape", [] { QTest::mouseClick(bar(), Qt::LeftButton, {}, titleOf(1)); },
         [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); }},
        {"opened by a click, closed by a click on its title", [] { QTest::mouseClick(bar(), Qt::LeftButton, {}, titleOf(2)); },
         [] { QTest::mouseClick(bar(), Qt::LeftButton, {}, titleOf(2)); }},
    };
    for (const auto& m : menus) {
        m.open();
        ASSERT_TRUE(QTest::qWaitFor(menuOpen, 1000)) << m.how;
        m.close();
        ASSERT_TRUE(QTest::qWaitFor([] { return !menuOpen(); }, 1000)) << m.how;
        QTest::qWait(30);

        // An accelerator: Ctrl+N asks before clearing the changed song.
        asked.clear();
        press(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(countStarting(kSaveChangesQuestion), 1) << m.how;
        // A transport key of the keypad plays, its Enter stops.
        press(Qt::Key_0, Qt::KeypadModifier);
        EXPECT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000)) << m.how;
        press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(QTest::qWaitFor([] { return state().stopped.load() != 0; }, 2000)) << m.how;
        // A plain letter is the program's, not the menu bar's: E opens the event editor.
        press(Qt::Key_E);
        EXPECT_EQ(programValues().view, View::editor) << m.how;
        EXPECT_FALSE(menuOpen()) << m.how;
        sendMessage(window, Message::Command, kCloseEditor);
        ASSERT_EQ(programValues().view, View::home) << m.how;
    }
}

}  // namespace
