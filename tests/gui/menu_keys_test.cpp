// The menus of the real window as Qt shows them, walked from the menu bar, and the undo keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "editors/event_list/event_list.h"
#include "functions/freeze_track/freeze_commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

class MenuKeysTest : public ProgramWindowFixture {
protected:
    static QMenuBar* menuBar() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* frame = qobject_cast<QMainWindow*>(top); frame && frame->isVisible()) return frame->menuBar();
        }
        return nullptr;
    }

    // The access key of an entry, lower case; 0 without one.
    static QChar accessKey(const QString& text) {
        const QString shown = text.section('\t', 0, 0);
        const qsizetype at = shown.indexOf('&');
        return at >= 0 && at + 1 < shown.size() ? shown[at + 1].toLower() : QChar();
    }

    // Every entry of the menu and of its sub-menus: each with an access key no other entry of
    // its own menu has. Returns the number of items met.
    static int checkAccessKeys(const QList<QAction*>& actions, const QString& path) {
        std::map<QChar, QString> taken;
        int items = 0;
        for (QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QChar key = accessKey(action->text());
            EXPECT_FALSE(key.isNull()) << (path + " / " + action->text()).toStdString() << " has no access key";
            const auto [at, fresh] = taken.emplace(key, action->text());
            EXPECT_TRUE(fresh) << (path + ": " + action->text() + " and " + at->second).toStdString() << " share "
                               << QString(key).toStdString();
            if (QMenu* sub = action->menu()) items += checkAccessKeys(sub->actions(), path + " / " + action->text());
            else ++items;
        }
        return items;
    }
};

TEST_F(MenuKeysTest, TheMenuBarAsBuiltHasOneAccessKeyPerEntryInEachMenu) {
    QMenuBar* bar = menuBar();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* action : bar->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "F&unctions", "E&xtra", "&Editors", "&Options", "&Help"}));
    // Every item of the table is in the menus shown.
    const MenuResource* table = findMenuResource("MAIN_MENU");
    ASSERT_NE(table, nullptr);
    int tableItems = 0;
    for (int i = 0; i < table->count; ++i) tableItems += table->entries[i].kind == MenuEntryKind::Item;
    EXPECT_EQ(checkAccessKeys(bar->actions(), "menu bar"), tableItems);
    EXPECT_EQ(menuItemText(window, kLoadMidiCommand), "L&oad MIDI File...\tCtrl+Shift+O");
    EXPECT_EQ(menuItemText(window, kSaveMidiCommand), "S&ave MIDI File...\tCtrl+Shift+S");
}

// A sub-menu whose items are all greyed is greyed itself: in an editor, Extra's Remix Track
// (both its items greyed there); back on the main view it is open again.
TEST_F(MenuKeysTest, ASubMenuWhoseItemsAreAllGreyedIsGreyed) {
    ASSERT_TRUE(storeRecords(state(), state().currentPattern, 0, {noteOn(3072, 60), noteOff(3120, 60)}));
    QMenu* extra = nullptr;
    for (QAction* action : menuBar()->actions())
        if (action->text() == "E&xtra") extra = action->menu();
    ASSERT_NE(extra, nullptr);
    QMenu* remix = nullptr;
    for (QAction* action : extra->actions())
        if (action->text() == "&Remix Track") remix = action->menu();
    ASSERT_NE(remix, nullptr);
    EXPECT_TRUE(remix->menuAction()->isEnabled());
    EXPECT_TRUE(extra->menuAction()->isEnabled());

    QTest::keyClick(client(), Qt::Key_E);
    ASSERT_TRUE(QTest::qWaitFor([] { return programValues().view == View::editor; }, 2000));
    EXPECT_FALSE(menuItemEnabled(window, kRemixByNoteCommand));
    EXPECT_FALSE(menuItemEnabled(window, kRemixByChannelCommand));
    EXPECT_FALSE(remix->menuAction()->isEnabled()) << "the sub-menu of greyed items is greyed";
    EXPECT_TRUE(extra->menuAction()->isEnabled()) << "a bar menu stays open";
    extra->popup(client()->mapToGlobal(QPoint(40, 10)));
    QTest::qWait(50);
    saveScreenshot(extra, "menu_greyed_sub_menu.png");
    extra->hide();

    sendMessage(window, Message::Command, kFirstEditorButton);
    ASSERT_EQ(programValues().view, View::home);
    EXPECT_TRUE(remix->menuAction()->isEnabled());
}

// Ctrl+Z, as on the desktop, and Alt+Backspace both take the last track function back.
TEST_F(MenuKeysTest, CtrlZAndAltBackspaceBothUndo) {
    const Events played = {noteOn(3072, 60), noteOff(3120, 60)};
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::AltModifier}};
    for (const Key& key : keys) {
        state().currentTrack = 0;
        ASSERT_TRUE(storeRecords(state(), state().currentPattern, 0, played));
        TrackSlot& slot = trackSlot(state(), state().currentPattern, 0);
        slot.transpose = 12;
        sendMessage(window, Message::Command, kFreezeParametersCommand);  // freeze the track's parameters
        ASSERT_EQ(notesOf(state(), state().currentPattern, 0).front().pitch, 72);
        QTest::keyClick(client(), key.key, key.modifiers);
        EXPECT_EQ(notesOf(state(), state().currentPattern, 0).front().pitch, 60) << key.key;
        EXPECT_EQ(slot.transpose, 12) << key.key;
    }
}

}  // namespace
