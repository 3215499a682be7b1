// "Quantize Settings" and the two freeze commands in the real main window: the settings the
// track list's quantize values use, and freezing with its refusals, question and undo copy.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/function_dialog.h"
#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "editors/track_list/track_list_columns.h"
#include "files/pattern_track_files.h"
#include "functions/freeze_track/freeze_commands.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/setup_dialog_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"
#include "transport/quantize.h"

namespace {

// The expectations below show quantize value 16 snapping to multiples of 48 ticks from this tick:
// a note at kBeat+66 moves to kBeat+48 (18 away rather than 30 to +96), and one at kBeat+30 also
// moves to +48.
constexpr uint32_t kBeat = 3072;

class QuantizeSettingsTest : public ProgramWindowFixture {
protected:
    // Only the quantize settings dialog is caught here: the test's drive callback works the live
    // dialog first, and every other request falls back to the fixture's scripted answer, which has
    // already recorded it in asked.
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "DIALOG_QUANT_SET") {
            if (inDialog) inDialog(request.dialog);
            return {2, {}, {}};
        }
        return ProgramWindowFixture::answer(request);
    }

    // count looks over all of asked, so a test that opens the dialog twice clears asked before the
    // second call, as the first test does. inDialog is emptied afterwards so that a later dialog
    // of the same name is answered without being driven.
    void openSettings(std::function<void(Dialog*)> drive) {
        inDialog = std::move(drive);
        sendMessage(window, Message::Command, kQuantizeSettingsCommand);
        EXPECT_EQ(count("DIALOG_QUANT_SET"), 1) << "the Options item opens the dialog";
        inDialog = nullptr;
    }

    static TrackSlot& slot(int track) { return trackSlot(state(), state().currentPattern, track); }

    // EngineHalt keeps the engine off the pool while the records are stored. A failing ASSERT here
    // ends only this helper, not the test.
    static void writeTrack(int track, const Events& records) {
        EngineHalt halt(state());
        ASSERT_NE(storeRecords(state(), state().currentPattern, track, records), nullptr);
    }

    // The quantize value chosen from the track list's pop-up for a row.
    void chooseQuantize(int row, int command) {
        popupChoice = command;
        Rect rect = trackCellRect(homeView().panels.units, kQuantizeColumn, row);
        click(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), 1);
    }

    // Collects the key of each note-on (status high nibble 0x90) in chain order; velocity is not
    // checked.
    static std::vector<int> keys(int track) {
        std::vector<int> found;
        for (const EventRecord& r : chainRecords(state(), slot(track).firstEvent))
            if ((r.status() & 0xF0) == 0x90) found.push_back(r.data1());
        return found;
    }

    // When empty, the dialog is answered without being touched.
    std::function<void(Dialog*)> inDialog;
};

TEST_F(QuantizeSettingsTest, SmartMethodAndStrengthChosenInTheDialogAreWhatTheTrackListUses) {
    doubleClicksOff();
    writeTrack(0, {noteOn(kBeat + 66, 60), noteOff(kBeat + 90, 60)});
    openSettings([](Dialog* dialog) {
        // The dialog opens on the default settings: tight, strength 100, and the swing field at 9,
        // which stands for swing 0 (field = swing + 9).
        EXPECT_TRUE(itemChecked(dialog, kTightQuantizeRadio));
        EXPECT_EQ(fieldOver(dialog, kStrengthField).value, 100);
        EXPECT_EQ(fieldOver(dialog, kSwingField).value, 9) << "swing 0, the tenth of -9..10";
        pressDialogButton(dialog, kSmartQuantizeRadio);
        EXPECT_TRUE(itemChecked(dialog, kSmartQuantizeRadio));
        EXPECT_FALSE(itemChecked(dialog, kTightQuantizeRadio));
        // Button 1 closes the dialog and applies the settings, as the next check shows; button 2
        // cancels.
        pressDialogButton(dialog, 1);
    });
    EXPECT_EQ(programValues().quantizeMethod, QuantizeMethod::smart);
    chooseQuantize(0, kQuantizeCommandBase + 16);
    ASSERT_EQ(slot(0).quantize, 16);
    // front() is the note-on, moved from +66 to +64 by smart, where tight would give +48.
    EXPECT_EQ(chainTicks(state(), slot(0).firstEvent).front(), kBeat + 64) << "smart keeps the triplet place";

    asked.clear();
    openSettings([](Dialog* dialog) {
        pressDialogButton(dialog, kTightQuantizeRadio);
        fieldOver(dialog, kStrengthField).value = 50;
        pressDialogButton(dialog, 1);
    });
    EXPECT_EQ(programValues().values.quantizeStrength, 50);
    chooseQuantize(0, kQuantizeCommandBase + 16);
    // Tight would move +66 to +48, a move of 18; strength 50 takes half of it, 9, so the note
    // lands on +57.
    EXPECT_EQ(chainTicks(state(), slot(0).firstEvent).front(), kBeat + 66 - 9) << "half of the tight move to +48";

    asked.clear();
    openSettings([](Dialog* dialog) {
        pressDialogButton(dialog, kSmartQuantizeRadio);
        // Field 19 would be swing +10, but the dialog is cancelled, so swingFactor stays 0.
        fieldOver(dialog, kSwingField).value = 19;
        pressDialogButton(dialog, 2);
    });
    EXPECT_EQ(programValues().quantizeMethod, QuantizeMethod::tight) << "CANCEL keeps the settings";
    EXPECT_EQ(programValues().values.swingFactor, 0);
}

TEST_F(QuantizeSettingsTest, FreezingTransposePlusTwelveRaisesTheNotesAndShowsZeroAndUndoBringsItBack) {
    const Events played = {noteOn(kBeat, 60), noteOff(kBeat + 48, 60), noteOn(kBeat + 96, 64),
                           noteOff(kBeat + 144, 64)};
    writeTrack(0, played);
    slot(0).transpose = 12;
    // The question is answered with okCancelAnswer, OK by default. Freezing adds the transpose of
    // 12 to each key (60 and 64 become 72 and 76) and sets transpose back to 0. Undo then restores
    // both the records and the transpose.
    sendMessage(window, Message::Command, kFreezeParametersCommand);
    EXPECT_EQ(count(kFreezeParametersQuestion), 1);
    EXPECT_EQ(keys(0), (std::vector<int>{72, 76}));
    EXPECT_EQ(slot(0).transpose, 0);
    sendMessage(window, Message::Command, kUndoCommand);
    EXPECT_TRUE(sameRecords(chainRecords(state(), slot(0).firstEvent), played));
    EXPECT_EQ(slot(0).transpose, 12);
}

TEST_F(QuantizeSettingsTest, FreezeQuantizeKeepsTheQuantizedPlacesWhenQuantizeIsSwitchedOff) {
    doubleClicksOff();
    writeTrack(0, {noteOn(kBeat + 30, 60), noteOff(kBeat + 70, 60)});
    chooseQuantize(0, kQuantizeCommandBase + 16);
    // The note-off at +70 is moved by the same 18 as its note-on, so it sits at +88 once frozen.
    ASSERT_EQ(chainTicks(state(), slot(0).firstEvent).front(), kBeat + 48);
    sendMessage(window, Message::Command, kFreezeQuantizeCommand);
    EXPECT_EQ(count(kFreezeQuantizeQuestion), 1);
    EXPECT_EQ(slot(0).quantize, 0);
    // With quantize switched off after the freeze, the notes stay at +48 and +88, not at +30 and
    // +70.
    chooseQuantize(0, kQuantizeCommandBase);
    EXPECT_EQ(chainTicks(state(), slot(0).firstEvent), (std::vector<uint32_t>{kBeat + 48, kBeat + 88}))
        << "the played places are forgotten";
}

// Each case sets up track 1 and checks the first box shown and whether the transpose of 5 was
// frozen: no data, recording, Cancel to the question, and OK to the question, in that order.
TEST_F(QuantizeSettingsTest, FreezeRefusals) {
    struct Case {
        bool withData;
        bool recording;
        int okCancel;
        const char* shown;
        bool changed;
    } cases[] = {
        {false, false, kIdOk, kNoDataOnTrackMessage, false},
        {true, true, kIdOk, "Can't do this while recording!", false},
        {true, false, kIdCancel, kFreezeParametersQuestion, false},
        {true, false, kIdOk, kFreezeParametersQuestion, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The track is emptied first, since the case before may have left data on it.
        if (slot(1).hasData) clearTrack(state(), state().currentPattern, 1);
        if (c.withData) writeTrack(1, {noteOn(kBeat, 60), noteOff(kBeat + 48, 60)});
        slot(1).transpose = 5;
        state().currentTrack = 1;
        asked.clear();
        okCancelAnswer = c.okCancel;
        // The recording flag is set only around the command and cleared again, so neither the next
        // case nor the window's close sees a take.
        state().recording.store(c.recording ? 1 : 0);
        sendMessage(window, Message::Command, kFreezeParametersCommand);
        state().recording.store(0);
        // A failing ASSERT here stops the whole loop; only the first box is compared.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().text, c.shown);
        EXPECT_EQ(slot(1).transpose, c.changed ? 0 : 5);
    }
}

// The picture shows the song's settings: smart, strength 75, swing +3 (the 13th of -9..10).
TEST_F(QuantizeSettingsTest, ScreenshotOfTheDialog) {
    // The values are set directly before the dialog opens; swing 3 shows as field 12 (3 + 9).
    programValues().quantizeMethod = QuantizeMethod::smart;
    programValues().values.quantizeStrength = 75;
    programValues().values.swingFactor = 3;
    openSettings([](Dialog* dialog) {
        EXPECT_TRUE(itemChecked(dialog, kSmartQuantizeRadio));
        EXPECT_FALSE(itemChecked(dialog, kTightQuantizeRadio));
        EXPECT_EQ(fieldOver(dialog, kStrengthField).value, 75);
        EXPECT_EQ(fieldOver(dialog, kSwingField).value, 12);
        saveDialogScreenshot("Quantize Settings", "quantize_settings.png");
        // Cancel leaves these values in place after the screenshot.
        pressDialogButton(dialog, 2);
    });
}

}  // namespace
