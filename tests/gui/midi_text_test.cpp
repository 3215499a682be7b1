// Names from MIDI files: the bytes are kept as they came, and shown as the text they are,
// UTF-8 when they are valid UTF-8 and Latin-1 otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "editors/home/home_view.h"
#include "editors/track_list/track_list_columns.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/small_midi_file.h"

namespace {

class MidiTextTest : public ProgramWindowFixture {
protected:
    bool startsInSetUp() const override { return false; }

    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "TEXT_BOX") onTextBox(request.dialog);
        return ProgramWindowFixture::answer(request);
    }
    std::function<void(Dialog*)> onTextBox = [](Dialog*) {};
};

intptr_t plainDialog(Dialog*, DialogMessage, uintptr_t, intptr_t) { return 0; }

QLineEdit* lineShowing(const QString& text) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        if (line && line->text() == text) return line;
    }
    return nullptr;
}

// A text box shows the bytes as their characters, gives them back unchanged while the text
// is left alone, and gives what was typed once it is edited, one byte per character in Latin-1.
TEST_F(MidiTextTest, TextBoxesShowTheCharactersAndKeepTheBytesUntilEdited) {
    constexpr int kText = 10;
    const DialogControl controls[] = {{kText, ControlKind::Edit, "", 4, 4, 80, 12}};
    const DialogTemplate box{"TEXT_BOX", "Text", 0, 0, 100, 30, true, 10, controls, 1};
    const struct {
        std::string bytes;
        const char* shown;
        std::string edited;  // the shown text and "!", as stored
    } cases[] = {
        {"Caf\xE9 \xA9", "Café ©", "Caf\xE9 \xA9!"},
        {"Caf\xC3\xA9 \xC2\xA9", "Café ©", "Caf\xE9 \xA9!"},
        {"Caf\xC3", "CafÃ", "Caf\xC3!"},  // cut UTF-8 is no UTF-8
    };
    for (const auto& c : cases) {
        bool asked = false;
        onTextBox = [&](Dialog* dialog) {
            asked = true;
            setItemText(dialog, kText, c.bytes);
            QLineEdit* line = lineShowing(QString::fromUtf8(c.shown));
            ASSERT_NE(line, nullptr) << c.shown;
            EXPECT_EQ(itemText(dialog, kText), c.bytes) << "left alone: the bytes as they came";
            line->setText(line->text() + "!");
            EXPECT_EQ(itemText(dialog, kText), c.edited) << "edited: what was typed, in Latin-1";
        };
        runDialog(nullptr, box, plainDialog, nullptr);
        EXPECT_TRUE(asked);
    }
}

TEST_F(MidiTextTest, NamesKeepTheirBytesAndShowTheirCharacters) {
    const struct {
        std::string bytes;  // as in the file
        const char* what;
    } names[] = {
        {"Caf\xE9 \xA9", "Latin-1"},
        {"Caf\xC3\xA9 \xC2\xA9", "the same in UTF-8"},
        {"Cafe (c)", "other characters"},
    };
    std::vector<SmallTrack> tracks;
    for (const auto& n : names) tracks.push_back({n.bytes, 0, {60}});
    const std::string file = (folder.path() + "/NAMES.MID").toStdString();
    ASSERT_TRUE(writeSmallMidiFile(file, tracks));
    window = start(file);
    ASSERT_NE(window, nullptr);

    for (int track = 0; track < 3; ++track) {
        std::string expected = names[track].bytes;
        expected.resize(kNameLength, ' ');
        EXPECT_EQ(std::string(trackSlot(state(), 0, track).name, kNameLength), expected) << names[track].what;
    }
    // The Latin-1 name is drawn exactly as its UTF-8 twin, and unlike other characters. The
    // names end at a zero here, so that the blanks that pad them to ten bytes (fewer for the
    // longer UTF-8) do not move the centred text; the current track, drawn otherwise, is out
    // of the way.
    for (int track = 0; track < 3; ++track) {
        char* name = trackSlot(state(), 0, track).name;
        std::fill(name, name + kNameLength, '\0');
        std::copy(names[track].bytes.begin(), names[track].bytes.end(), name);
    }
    state().currentTrack = 10;
    invalidate(window);
    QTest::qWait(50);
    const QImage shown = client()->grab().toImage();
    auto nameCell = [&](int row) {
        const Rect r = trackCellRect(homeView().panels.units, kNameColumn, row);
        return shown.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    EXPECT_EQ(nameCell(0), nameCell(1)) << "\"Caf\\xE9 \\xA9\" shows as \"Café ©\"";
    EXPECT_NE(nameCell(0), nameCell(2));
    saveScreenshot(client(), "midi_text_names.png");
}

}  // namespace
