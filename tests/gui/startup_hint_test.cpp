// What the real window says at its start about the MIDI devices, and the Note Pad's limit
// as the user types into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <cstring>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/gui/typing.h"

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

// Without an input the notice comes at the first start and not again while the choice stays;
// a choice other than the one it was shown for brings it back.
TEST_F(StartupHintTest, TheMissingInputNoticeComesOncePerChoice) {
    const struct {
        const char* shownFor;  // input_hint= written before the start, or nullptr to leave the file
        int notices;
    } starts[] = {{nullptr, 1}, {nullptr, 0}, {"Loop In", 1}, {nullptr, 0}};
    writeLoopbackSettings(false);
    int run = 0;
    for (const auto& s : starts) {
        ++run;
        if (s.shownFor) {
            QFile file("TAVELO.DEV");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(file.readAll());
            file.close();
            ASSERT_TRUE(text.contains("input_hint=\n")) << text.toStdString();
            text.replace("input_hint=\n", QString("input_hint=") + s.shownFor + "\n");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.toUtf8());
            file.close();
        }
        resetProgramState();
        asked.clear();
        window = start();
        ASSERT_NE(window, nullptr) << "start " << run;
        QTest::qWait(100);
        EXPECT_EQ(count(kInputHint), s.notices) << "start " << run;
        if (run == 2) saveScreenshot(client(), "start_without_repeated_input_notice.png");
        closeAnswer = kIdNo;
        sendMessage(window, Message::Close);
        QTest::qWait(20);
        ASSERT_EQ(shell().window, nullptr);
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

// The note pad keeps 200 characters, each one byte in Latin-1 as the song file stores it;
// characters beyond Latin-1 are named before OK and the box stays open.
TEST_F(NotePadTest, TypedTextIsKeptInLatin1AndWhatItCannotHoldIsNamed) {
    const std::string umlauts = [] {
        std::string text;
        for (int i = 0; i < 210; ++i) text += "\xC3\xA4";  // ä in UTF-8, past the limit
        return text;
    }();
    const struct {
        std::vector<std::string> attempts;
        std::string kept;
        int refusals;
    } cases[] = {
        {{"Grüße € ✓", "Grüße 5 EUR"}, "Gr\xFC\xDF" "e 5 EUR", 1},
        {{umlauts}, std::string(200, '\xE4'), 1},
    };
    const std::string refusal =
        "Song and MIDI files hold one byte per character (Latin-1). These characters can't be stored:\n€ ✓\n"
        "Please replace them.";
    for (const auto& c : cases) {
        setModalScript([&](const ModalRequest& request) {
            asked.push_back({request.kind, request.text, request.flags});
            if (request.kind != ModalKind::Dialog || request.text != "NOTE_PAD_BOX") return ModalAnswer{kIdOk, {}, {}};
            QDialog* shown = showDialogWindow("Note Pad");
            auto* edit = shown ? shown->findChild<QPlainTextEdit*>() : nullptr;
            if (!edit) return ModalAnswer{2, {}, {}};
            for (const std::string& typed : c.attempts) {
                typeOver(edit, QString::fromUtf8(typed.c_str()));
                if (typed == c.attempts.front() && c.attempts.size() > 1) saveDialogScreenshot("Note Pad", "note_pad_latin1.png");
                pressDialogButton(request.dialog, 1);
                if (dialogEnded(request.dialog)) break;
            }
            if (!dialogEnded(request.dialog)) pressDialogButton(request.dialog, 2);
            return ModalAnswer{1, {}, {}};
        });
        sendMessage(window, Message::Command, kNotePadCommand);
        const char* notePad = programValues().values.notePad;
        EXPECT_EQ(std::string(notePad, strnlen(notePad, kNotePadBytes)), c.kept);
        EXPECT_EQ(count(refusal), c.refusals);
    }
    scriptAnswers();
}

}  // namespace
