#include <gtest/gtest.h>

#include <vector>

#include "functions/delete_events/delete_events.h"
#include "functions/measures/measures.h"
#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/modify_track/modify_track.h"
#include "functions/note_length/note_length.h"
#include "functions/note_overlap/note_overlap.h"
#include "functions/push_track/push_track.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "functions/track_copy/track_copy.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"

namespace {

constexpr uint32_t kBetweenNotes = 3072 + 12 * 192 + 150;  // bar 4, after a note-off

// The functions run while the engine plays the track they change: it goes on with the new
// chain from where it was, and nothing it sounded keeps hanging.
struct WhilePlaying : TransportTest {
    // Middle C and D in turn, one a beat, for eight bars.
    void SetUp() override {
        TransportTest::SetUp();
        Events notes;
        for (uint32_t beat = 0; beat < 32; ++beat) {
            const uint8_t key = beat % 2 ? 62 : 60;
            notes.push_back(noteOn(3072 + beat * 192, key));
            notes.push_back(noteOff(3072 + beat * 192 + 96, key));
        }
        writeTrack(0, 0, notes);
        trackSlot(*state, 0, 0).channel = 0;
        playFromStart(transport);
        midi::loopback::clearSent();
        ASSERT_TRUE(runUntil(3072 + 4 * 192 + 10));  // one bar in, a middle C sounding
        sentBefore = sentTo("Loop A").size();
    }
    void TearDown() override {
        stopButton(transport);
        TransportTest::TearDown();
    }
    size_t sentBefore = 0;

    // The keys switched on since the change.
    std::vector<int> keysPlayed() const {
        std::vector<int> keys;
        const auto sent = sentTo("Loop A");
        for (size_t i = sentBefore; i < sent.size(); ++i)
            if (sent[i].bytes.size() == 3 && (sent[i].bytes[0] & 0xF0) == 0x90 && sent[i].bytes[2] > 0)
                keys.push_back(sent[i].bytes[1]);
        return keys;
    }
    // Whether every note switched on, before the change or after it, has been switched off by
    // now, between notes.
    static bool noNoteHangs() {
        std::vector<int> open(128, 0);
        for (const auto& m : sentTo("Loop A")) {
            if (m.bytes.size() != 3) continue;
            if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) ++open[m.bytes[1]];
            else if ((m.bytes[0] & 0xF0) == 0x80 || (m.bytes[0] & 0xF0) == 0x90) open[m.bytes[1]] = 0;
        }
        for (int n : open)
            if (n > 0) return false;
        return true;
    }
};

TEST_F(WhilePlaying, DeletedNotesStopPlayingAtOnce) {
    EventCondition middleC;
    middleC.type = kTypeNote;
    middleC.data1From = middleC.data1To = 60;
    ASSERT_TRUE(deleteOrKeep(*state, middleC, false, 0, kLastTick, 0, 0));
    ASSERT_TRUE(runUntil(kBetweenNotes));
    const std::vector<int> keys = keysPlayed();
    ASSERT_FALSE(keys.empty()) << "the track plays on";
    for (int key : keys) EXPECT_EQ(key, 62);
    EXPECT_TRUE(noNoteHangs());
    EXPECT_TRUE(poolConsistent(*state));
}

// Functions that change the pitch of every note, each run while a middle C sounds: the track
// plays on at the new pitches and the note sounding at the change does not hang.
TEST_F(WhilePlaying, ChangedPitchesPlayAndNoneHangs) {
    struct Case {
        const char* name;
        void (*run)(SequencerState& state);
        int low, high;  // the keys of C and D afterwards
    };
    const Case cases[] = {
        {"transformed an octave up",
         [](SequencerState& s) {
             EventCondition notes;
             notes.type = kTypeNote;
             TransformResult up;
             up.type = 1;
             up.operator1 = '+';
             up.value1 = 12;
             transform(s, notes, up, 0, kLastTick, 0, 0);  // "Check track?" answered Cancel
         },
         72, 74},
        {"modified an octave further up and softer",
         [](SequencerState& s) {
             ModifyTrackSettings up;
             up.transpose = 12;
             up.transposeOn = true;
             up.velocity = -20;
             up.velocityOn = true;
             modifyTrack(s, up, QuantizeSettings{}, 0, kLastTick, 0, 0);
         },
         84, 86},
    };
    // Each change while a C sounds, checked two bars on between notes; the next a bar later.
    uint32_t sounding = 3072 + 4 * 192 + 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runUntil(sounding));
        sentBefore = sentTo("Loop A").size();
        c.run(*state);
        ASSERT_TRUE(runUntil(sounding - 10 + 8 * 192 + 150));
        const std::vector<int> keys = keysPlayed();
        ASSERT_FALSE(keys.empty());
        for (int key : keys) EXPECT_TRUE(key == c.low || key == c.high) << key;
        EXPECT_TRUE(noNoteHangs());
        EXPECT_TRUE(poolConsistent(*state));
        sounding += 12 * 192;
    }
}

TEST_F(WhilePlaying, AMergeOntoThePlayingTrackPlaysBothFromTheSongPosition) {
    writeTrack(0, 1, {noteOn(3072 + 6 * 192 + 48, 40), noteOff(3072 + 6 * 192 + 96, 40)});
    trackSlot(*state, 0, 1).channel = 0;
    ASSERT_TRUE(mergeTracks(*state, {0, 1}, {0, 0}, true));
    ASSERT_TRUE(runUntil(kBetweenNotes));
    const std::vector<int> keys = keysPlayed();
    ASSERT_GE(keys.size(), 3u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), 40), keys.end()) << "the merged note sounds";
    EXPECT_TRUE(noNoteHangs());
    EXPECT_TRUE(poolConsistent(*state));
}

// Functions that move note-offs or whole stretches of the playing track: it plays on and
// no note it sounded before or after keeps hanging.
TEST_F(WhilePlaying, MovedNotesLeaveNoneHanging) {
    struct Case {
        const char* name;
        void (*run)(SequencerState& state);
    };
    const Case cases[] = {
        {"longer notes", [](SequencerState& s) { changeNoteLength(s, NoteLengthOperation::add, 300, 0, kLastTick, 0, 0); }},
        {"overlap checked", [](SequencerState& s) { checkNoteOverlap(s, 0, 0); }},
        {"pushed a beat later", [](SequencerState& s) { pushTrack(s, 192, 0, 0); }},
        {"a bar inserted", [](SequencerState& s) { trackMeasures(s, 3072 + 768, 3072 + 2 * 768, false, 0, kAllMidiTracks); }},
    };
    uint32_t until = kBetweenNotes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sentBefore = sentTo("Loop A").size();
        c.run(*state);
        until += 768;
        ASSERT_TRUE(runUntil(until));
        EXPECT_FALSE(keysPlayed().empty()) << "the track plays on";
        EXPECT_TRUE(noNoteHangs());
        EXPECT_TRUE(poolConsistent(*state));
    }
}

TEST_F(WhilePlaying, MirroredAndReversedNotesPlayTheirNewPitchesAndNoneHangs) {
    // Around 67, 60 and 62 become 74 and 72; reversed, the even count keeps the alternation
    // but the beat that played C now plays D.
    mirrorPitches(*state, 0, 0, {67, false, 9});
    reversePitches(*state, 0, 0);
    ASSERT_TRUE(runUntil(kBetweenNotes));
    const std::vector<int> keys = keysPlayed();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), 74) << "the beat after the sounding C, once a D";
    for (int key : keys) EXPECT_TRUE(key == 72 || key == 74) << key;
    EXPECT_TRUE(noNoteHangs());
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace
