// Names from MIDI files: the bytes are kept as they came, and shown as the text they are,
// UTF-8 when they are valid UTF-8 and Latin-1 otherwise.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>

#include <string>
#include <vector>

#include "editors/home/home_view.h"
#include "editors/track_list/track_list_columns.h"
#include "platform/ui/window.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/small_midi_file.h"

namespace {

class MidiTextTest : public ProgramWindowFixture {
protected:
    bool startsInSetUp() const override { return false; }
};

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
