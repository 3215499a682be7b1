// Mixdown, remix, mirror and reverse pitches run from their menu commands on the real window,
// and the tempo processing dialog from the function the tempo editor's button calls; every
// box answered through the modal hook.
#include <gtest/gtest.h>

#include <QDialog>

#include <cstring>
#include <string>

#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_window.h"
#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/mirror_pitches/mirror_pitches_dialog.h"
#include "functions/tempo_process/tempo_process.h"
#include "functions/tempo_process/tempo_process_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/command_ids.h"
#include "resources/pitch_tempo_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/dialog_command_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/event_list.h"
#include "tests/support/pool_checker.h"

namespace {

class PitchAndRemixTest : public DialogCommandFixture {
protected:
    PitchAndRemixTest() : DialogCommandFixture(findPitchTempoTemplate, 2, 0) {}

    // Reads exactly kNameLength characters, so the padding blanks are kept; that is why expected
    // names such as "mixdown   " carry trailing spaces.
    std::string name(int pattern, int track) { return std::string(trackSlot(state(), pattern, track).name, kNameLength); }
    // The icon a message was shown with, 0 when it was not shown.
    unsigned iconOf(const std::string& text) const {
        // Only the first matching message box counts, and asked builds up over every run in a
        // test. The high nibble of the flags holds the icon; the low nibble holds the button set
        // that messageBoxAnswer compares with kMbOkCancel.
        for (const Asked& a : asked)
            if (a.kind == ModalKind::MessageBox && a.text == text) return a.flags & 0xF0;
        return 0;
    }
};

TEST_F(PitchAndRemixTest, MixdownMergesThePatternIntoItsLowestTrackAfterAsking) {
    writeTrack(0, 1, {noteOn(3072, 60), noteOff(3100, 60)});
    writeTrack(0, 4, {controller(3080, 7, 90)});
    // messageBoxAnswer gives okCancelAnswer to any box whose buttons are OK/Cancel, so this
    // answers the mixdown question with Cancel.
    okCancelAnswer = kIdCancel;
    run(kMixdownCommand);
    EXPECT_EQ(iconOf("Mixdown will merge all tracks in this pattern!"), kMbIconQuestion);
    EXPECT_EQ(events(0, 4).size(), 1u) << "Cancel changes nothing";

    okCancelAnswer = kIdOk;
    run(kMixdownCommand);
    // Three records: track 1's note on and note off plus the controller from track 4, all merged
    // onto track 1, the lowest track holding data.
    EXPECT_EQ(events(0, 1).size(), 3u);
    EXPECT_FALSE(trackSlot(state(), 0, 4).hasData);
    EXPECT_EQ(name(0, 1), "mixdown   ");
    // The current track moves to the track that received the mixdown.
    EXPECT_EQ(state().currentTrack, 1);
    EXPECT_TRUE(consistent());
}

TEST_F(PitchAndRemixTest, RemixByNoteSpreadsTheDrumsAndDeletesTheSource) {
    // With track 0 still empty, only the exclamation is shown and no question is asked.
    run(kRemixByNoteCommand);
    EXPECT_EQ(iconOf("No data on this track!"), kMbIconExclamation);
    writeTrack(0, 0, {noteOn(3072, 36, 100, 9), noteOff(3100, 36, 9), noteOn(3200, 38, 100, 9), noteOff(3300, 38, 9)});
    run(kRemixByNoteCommand);
    EXPECT_EQ(iconOf("Remix by note numbers to tracks?"), kMbIconQuestion);
    EXPECT_EQ(iconOf("Source track deleted!"), kMbIconExclamation);
    EXPECT_FALSE(trackSlot(state(), 0, 0).hasData);
    // Each note number gets its own track: 36 goes to track 1 and 38 to track 2, still on channel
    // 9 (status 0x99/0x89).
    EXPECT_EQ(events(0, 1), (Evs{{0x99, 3072, 36, 100}, {0x89, 3100, 36, 64}}));
    EXPECT_EQ(events(0, 2), (Evs{{0x99, 3200, 38, 100}, {0x89, 3300, 38, 64}}));
    // The current track stays on the source, which is now empty.
    EXPECT_EQ(state().currentTrack, 0);
    EXPECT_TRUE(consistent());
}

TEST_F(PitchAndRemixTest, RemixByChannelLeavesTheSpecialsOnTheSource) {
    writeTrack(0, 0, joined({{noteOn(3072, 60, 100, 0), noteOff(3100, 60, 0), noteOn(3072, 36, 100, 9),
                              noteOff(3100, 36, 9)},
                             sysexRecords(3200, std::vector<uint8_t>{0x7E, 0x7F, 0x09, 0x01})}));
    run(kRemixByChannelCommand);
    EXPECT_EQ(iconOf("Remix by midichannels to new tracks?"), kMbIconQuestion);
    EXPECT_EQ(iconOf("Only special events left on source track!"), kMbIconExclamation);
    EXPECT_EQ(name(0, 0), " Special  ");
    // Channels go to new tracks in order: the channel 0 notes go to track 1 and the channel 9
    // notes to track 2, while the sysex records stay on the renamed source.
    EXPECT_EQ(trackSlot(state(), 0, 1).channel, 0);
    EXPECT_EQ(trackSlot(state(), 0, 2).channel, 9);
    EXPECT_TRUE(consistent());
}

TEST_F(PitchAndRemixTest, MirrorDialogMirrorsAroundTheNoteShownAndCanSpareTheDrums) {
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3200, 36, 100, 9), noteOff(3300, 36, 9)});
    // Reset to the defaults so that no values from an earlier run carry into the note and exclude
    // checks below.
    mirrorSettings() = MirrorSettings{};
    inDialog = [](Dialog* dialog) {
        QDialog* shown = showDialogWindow("Mirror Track");
        clickDialogField(shown, dialog, kMirrorNote, Qt::LeftButton);  // E4 to F4
        setItemChecked(dialog, kMirrorExclude, true);
        // The box is checked first and then pressed, so the dialog gets the button's command with
        // the box already set.
        pressDialogButton(dialog, kMirrorExclude);
        saveDialogScreenshot("Mirror Track", "mirror_pitches_dialog.png");
        pressDialogButton(dialog, 1);
    };
    run(kMirrorPitchesCommand);
    EXPECT_EQ(dialogShown, "DIALOG_MIRROR_TRACK");
    EXPECT_EQ(captionShown, "Mirror Track");
    EXPECT_EQ(mirrorSettings().note, 65);
    EXPECT_TRUE(mirrorSettings().exclude);
    // 60 mirrored around 65 gives 70 (65 + 5); the channel 9 note 36 is spared because exclude is
    // on.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 70, 100}, {0x80, 3100, 70, 64}, {0x99, 3200, 36, 100}, {0x89, 3300, 36, 64}}));
    run(kUndoCommand);
    // Undo brings back the first note's original 60, so the copy was taken before the notes
    // changed.
    EXPECT_EQ(events(0, 0)[0].data1, 60) << "the undo copy was taken first";
    EXPECT_TRUE(consistent());
}

TEST_F(PitchAndRemixTest, ReversePitchesAsksAndExchangesTheOuterNotes) {
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3200, 64), noteOff(3300, 64), noteOn(3400, 67),
                      noteOff(3500, 67)});
    run(kReversePitchesCommand);
    EXPECT_EQ(iconOf("Reverse pitches on track?"), kMbIconQuestion);
    // The pitches change places in time order (60, 64, 67 become 67, 64, 60), while the times and
    // velocities stay where they were.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 67, 100}, {0x80, 3100, 67, 64}, {0x90, 3200, 64, 100},
                                 {0x80, 3300, 64, 64}, {0x90, 3400, 60, 100}, {0x80, 3500, 60, 64}}));
    EXPECT_TRUE(consistent());
}

class ProcessTempoTest : public PitchAndRemixTest {
protected:
    // Collects data1 of each tempo record, following the tempo track's chain in order.
    std::vector<int> tempos() {
        std::vector<int> out;
        for (const Ev& e : eventsOf(state(), state().tempoTrack.firstEvent)) out.push_back(e.data1);
        return out;
    }
};

TEST_F(ProcessTempoTest, ThePercentageAndTheRampChangeTheTempoTrackAndCancelNothing) {
    const Events chain = {makeRecord(kStatusTempo, 0, 60), makeRecord(kStatusTempo, 4608, 120)};
    writeTempos(chain);
    inDialog = [](Dialog* dialog) {
        QDialog* shown = showDialogWindow("Process Tempo Track");
        for (int i = 0; i < 3; ++i) clickDialogField(shown, dialog, kTempoPercent, Qt::LeftButton);
        EXPECT_EQ(fieldOver(dialog, kTempoPercent).low, -58);
        EXPECT_EQ(fieldOver(dialog, kTempoPercent).high, 108);
        saveDialogScreenshot("Process Tempo Track", "process_tempo_dialog.png");
        pressDialogButton(dialog, kTempoApplyPercent);
    };
    // processTempoTrackCommand returns true when a process is applied and false when the dialog is
    // left without one.
    EXPECT_TRUE(processTempoTrackCommand(window));
    EXPECT_EQ(dialogShown, "DIALOG_PROCESS_TEMPO_TRK");
    EXPECT_EQ(captionShown, "Process Tempo Track");
    EXPECT_EQ(tempos(), (std::vector<int>{61, 123}));

    // The chain is written again and the ramp values are reset, so the ramp starts from 60 and 120
    // rather than from the percentage result.
    writeTempos(chain);
    tempoRampValues() = TempoRamp{};
    inDialog = [](Dialog* dialog) { pressDialogButton(dialog, kTempoApplyRamp); };
    EXPECT_TRUE(processTempoTrackCommand(window));
    EXPECT_EQ(tempos(), (std::vector<int>{60, 110}));

    // With no hook, no button is pressed, the call returns false and the ramp result {60, 110}
    // stays.
    inDialog = nullptr;  // CANCEL
    EXPECT_FALSE(processTempoTrackCommand(window));
    EXPECT_EQ(tempos(), (std::vector<int>{60, 110}));
    EXPECT_TRUE(poolConsistent(state()));
}

// The tempo editor's "Process..." button opens it, and the list shows the new tempos.
TEST_F(ProcessTempoTest, TheTempoEditorsProcessButtonOpensIt) {
    writeTempos({makeRecord(kStatusTempo, 0, 60), makeRecord(kStatusTempo, 4608, 120)});
    sendMessage(window, Message::Command, kTempoTrackEditorCommand);
    ASSERT_TRUE(eventListOpen());
    inDialog = [](Dialog* dialog) {
        QDialog* shown = showDialogWindow("Process Tempo Track");
        clickDialogField(shown, dialog, kTempoPercent, Qt::LeftButton);
        pressDialogButton(dialog, kTempoApplyPercent);
    };
    sendMessage(window, Message::Command, kProcessTempoButton);
    EXPECT_EQ(dialogShown, "DIALOG_PROCESS_TEMPO_TRK");
    // A single click on the percent field here turns {60, 120} into {60, 121}.
    EXPECT_EQ(tempos(), (std::vector<int>{60, 121}));
    EXPECT_TRUE(eventListOpen()) << "the editor stays open";
    EXPECT_TRUE(poolConsistent(state()));
}

}  // namespace
