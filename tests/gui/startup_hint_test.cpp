// What the real window says at its start about the MIDI devices, and the Note Pad's limit
// as the user types into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <string>

#include "app/shell_state.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "tests/gui/program_window_fixture.h"

namespace {

constexpr const char* kSetupHint =
    "Choose MIDI Setup from the Options menu to set up your MIDI interface!\nSee \"Setting up MIDI\" in the help index.";
constexpr const char* kInputHint =
    "No MIDI input is open: the song plays, but notes from a MIDI keyboard are not recorded.\n"
    "Choose MIDI Setup from the Options menu to choose an input.";

class StartupHintTest : public ProgramWindowFixture {
protected:
    bool startsInSetUp() const override { return false; }
};

TEST_F(StartupHintTest, AMissingInputIsNamedOnceAndAMissingOutputAsBefore) {
    struct Case {
        const char* what;
        bool input;
        const char* failing;
        int setupHints, inputHints;
        unsigned icon;
    } cases[] = {
        {"port A plays, no input", false, "", 0, 1, kMbIconInformation},
        {"port A and the input open", true, "", 0, 0, 0},
        {"port A fails, the input opens", true, "Loop A", 1, 0, kMbIconExclamation},
        {"port A fails, no input", false, "Loop A", 1, 0, kMbIconExclamation},
    };
    // A port that fails names its reason after the hint.
    const std::string failedHint = std::string(kSetupHint) + "\n\nPort A did not open. " + midi::loopback::kRefusal;
    for (const Case& c : cases) {
        resetProgramState();
        asked.clear();
        writeLoopbackSettings(c.input);
        midi::loopback::setFailingDevice(c.failing);
        window = start();
        ASSERT_NE(window, nullptr) << c.what;
        QTest::qWait(100);
        EXPECT_EQ(count(failedHint), c.setupHints) << c.what;
        EXPECT_EQ(count(kInputHint), c.inputHints) << c.what;
        for (const Asked& a : asked) {
            if (a.text == failedHint || a.text == kInputHint) {
                EXPECT_EQ(a.flags & 0xF0, c.icon) << c.what;
            }
        }
        closeAnswer = kIdNo;
        sendMessage(window, Message::Close);
        QTest::qWait(20);
        ASSERT_EQ(shell().window, nullptr) << c.what;
        midi::loopback::setFailingDevice("");
    }
}

// A chosen device that goes away while the program runs is named in one box, which does not
// come again while the device stays away.
TEST_F(StartupHintTest, ADeviceThatGoesAwayIsReportedOnce) {
    resetProgramState();
    writeLoopbackSettings(true);
    window = start();
    ASSERT_NE(window, nullptr);
    QTest::qWait(100);
    asked.clear();
    midi::loopback::setDevices({"Loop B"}, {"Loop In"});
    const std::string lost = "The device of port A went away while in use.\nIt is opened again by itself";
    for (int i = 0; i < 300 && countStarting(lost) == 0; ++i) QTest::qWait(10);
    QTest::qWait(500);
    EXPECT_EQ(countStarting(lost), 1);
    EXPECT_EQ(asked.size(), 1u);
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    closeAnswer = kIdNo;
    sendMessage(window, Message::Close);
    QTest::qWait(20);
}

class NotePadTest : public ProgramWindowFixture {};

// Typing at the limit changes nothing and leaves the cursor where it was; after a character
// is taken away, the next one lands at the cursor.
TEST_F(NotePadTest, KeysPastTheLimitAreRefusedAndTheCursorStays) {
    std::string full;
    while (full.size() < 200) full += "0123456789";
    std::string afterOverflow, afterEdit;
    int cursorAfterOverflow = -1;
    setModalScript([&](const ModalRequest& request) {
        if (request.kind != ModalKind::Dialog || request.text != "NOTE_PAD_BOX") return ModalAnswer{0, {}, {}};
        setItemText(request.dialog, kNotePadEdit, full);
        QPlainTextEdit* edit = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* found = qobject_cast<QPlainTextEdit*>(widget)) edit = found;
        }
        if (!edit) return ModalAnswer{2, {}, {}};
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(100);
        edit->setTextCursor(cursor);
        QTest::keyClicks(edit, "XYZ");
        afterOverflow = itemText(request.dialog, kNotePadEdit);
        cursorAfterOverflow = edit->textCursor().position();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "Q");
        afterEdit = itemText(request.dialog, kNotePadEdit);
        pressDialogButton(request.dialog, 2);
        return ModalAnswer{2, {}, {}};
    });
    sendMessage(window, Message::Command, kNotePadCommand);
    scriptAnswers();
    EXPECT_EQ(afterOverflow, full);
    EXPECT_EQ(cursorAfterOverflow, 100);
    EXPECT_EQ(afterEdit, full.substr(0, 99) + "Q" + full.substr(100));
}

}  // namespace
