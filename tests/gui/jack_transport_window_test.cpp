// The window following the JACK transport, with another client of the same server (a JACK
// client made here, as another program would) moving and reading the transport: the window's
// Play and Stop move the transport, the transport's locate, start and stop move the song,
// and a recording from the start counts in before the transport rolls; leading, the
// transport rolls from the song's first tick with its first note, a timebase another
// program holds is taken when the user says so, and one taken by another program is told
// once and followed.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "state/engine_lock.h"
#include "editors/home/program_transport.h"
#include "files/device_names_file.h"
#include "jack_transport/jack_transport.h"
#include "drawing/main_layout.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/jack/peer/jack_transport_peer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_script.h"
#include "song/timebase.h"
#include "transport/transport_control.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kWaitMs = 5000;

class JackTransportWindowTest : public ProgramWindowFixture {
protected:
    // The library finds the sound module beside itself; this test program is elsewhere, so
    // the module is loaded here first (the library's load by name then finds it).
    void beforeStart() override {
        ASSERT_NE(dlopen(TAVELO_BINARY_DIR "/libtav_sound.so", RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
        writeLoopbackSettings(false);
    }
    void beforeClose() override {
        state().jackTransport.mode.store(uint8_t(JackTransportMode::off));
        peer.reset();
        ProgramWindowFixture::beforeClose();
    }

    // The program follows or leads; false (the test skipped) without a server.
    bool join(JackTransportMode mode) {
        peer = std::make_unique<JackTransportPeer>("transport-peer");
        if (!peer->ready()) return false;
        state().jackTransport.mode.store(uint8_t(mode));
        return QTest::qWaitFor([] { return state().jackTransport.connected.load() != 0; }, kWaitMs);
    }
    bool follow() { return join(JackTransportMode::follow); }

    // Another program is the timebase master before the program asks to lead.
    bool leadBesideAnotherMaster() {
        peer = std::make_unique<JackTransportPeer>("transport-peer");
        if (!peer->ready()) return false;
        peer->takeTimebase();
        state().jackTransport.mode.store(uint8_t(JackTransportMode::lead));
        return QTest::qWaitFor([] { return state().jackTransport.connected.load() != 0; }, kWaitMs);
    }
    // What the timebase master tells the other programs.
    double masterTempo() const { return peer->position().beatsPerMinute; }

    ModalAnswer answer(const ModalRequest& request) override {
        if (request.text == kTakeTimebaseQuestion) return {takeAnswer, {}, {}};
        return ProgramWindowFixture::answer(request);
    }

    int takeAnswer = kIdNo;

    bool transportRolls() const { return peer->position().rolling; }

    void press(int button) {
        const Rect r = rectOf(button);
        click(QPoint(r.left + 8, (r.top + r.bottom) / 2), 1);
    }

    std::unique_ptr<JackTransportPeer> peer;
};

TEST_F(JackTransportWindowTest, PlayAndStopMoveTheTransportAndTheTransportMovesTheSong) {
    if (!follow()) GTEST_SKIP() << "no JACK server";
    press(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transportRolls(); }, kWaitMs)) << "Play starts the transport";
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, kWaitMs)) << "and the song with it";
    press(kStopButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transportRolls(); }, kWaitMs)) << "Stop stops the transport";
    EXPECT_NE(state().stopped.load(), 0);

    // Two seconds in, at the song's 120 quarter notes a minute, is bar 2.
    peer->locate(2 * peer->sampleRate());
    const auto atBarTwo = [] {
        const uint32_t p = state().position.load();
        return p + 2 >= kBarOne + 768 && p <= kBarOne + 768 + 2;
    };
    ASSERT_TRUE(QTest::qWaitFor(atBarTwo, kWaitMs)) << "the song stands where the transport went: "
                                                    << state().position.load();
    peer->start();
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, kWaitMs)) << "another client's start";
    EXPECT_GE(state().position.load(), kBarOne + 766) << "from bar 2";
    peer->stop();
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() != 0; }, kWaitMs)) << "another client's stop";
    QTest::qWait(50);
    EXPECT_EQ(state().jackTransport.stopReceived.load(), 0) << "the window took the stop";
}

TEST_F(JackTransportWindowTest, RecordingFromTheStartCountsInBeforeTheTransportRolls) {
    if (!follow()) GTEST_SKIP() << "no JACK server";
    press(kRecordButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, kWaitMs)) << "the count-in plays";
    const uint32_t countingAt = state().position.load();
    ASSERT_LT(countingAt, kBarOne);
    EXPECT_FALSE(transportRolls()) << "the transport stands during the count-in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return transportRolls(); }, kWaitMs)) << "it rolls when the count-in is over";
    EXPECT_GE(state().position.load(), kBarOne);
    const uint32_t frame = peer->position().frame;
    EXPECT_LT(frame, peer->sampleRate()) << "from where the recording begins, time 0";
    EXPECT_NE(state().recordEnabled.load(), 0) << "recording";
    // Another client moves the transport on by a bar while it rolls: the recording goes on
    // from there.
    peer->locate(frame + 2 * peer->sampleRate());
    ASSERT_TRUE(QTest::qWaitFor([] { return state().position.load() >= kBarOne + 2 * 768; }, kWaitMs))
        << "the song moves with the transport";
    QTest::qWait(100);
    EXPECT_EQ(state().stopped.load(), 0) << "still playing";
    EXPECT_NE(state().recordEnabled.load(), 0) << "still recording";
    press(kStopButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transportRolls(); }, kWaitMs)) << "Stop stops the transport";
    EXPECT_EQ(state().recording.load(), 0) << "and ends the recording";
}

// Leading, with the cycle on over bar 1 (two seconds at 120): the song's jump back to the
// left locator moves the transport back to time 0, and the bars reported stay within the cycle.
TEST_F(JackTransportWindowTest, LeadingTheCycleJumpMovesTheTransportBack) {
    if (!join(JackTransportMode::lead)) GTEST_SKIP() << "no JACK server";
    {
        EngineHalt halt(state());
        state().leftLocator.store(kBarOne);
        state().rightLocator.store(kBarOne + 768);
    }
    ASSERT_TRUE(toggleCycle(programTransport()));
    press(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transportRolls(); }, kWaitMs)) << "Play starts the transport";
    const uint32_t rate = peer->sampleRate();
    uint32_t highest = 0, previous = 0;
    bool wentBack = false;
    JackTransportPeer::Position position{};
    for (int i = 0; i < 300 && !wentBack; ++i) {
        QTest::qWait(10);
        position = peer->position();
        if (position.frame + rate / 10 < previous) wentBack = true;
        previous = position.frame;
        highest = std::max(highest, position.frame);
    }
    EXPECT_TRUE(wentBack) << "the transport follows the jump back";
    EXPECT_LT(highest, 2 * rate + rate / 4) << "never far beyond the right locator";
    EXPECT_LT(position.frame, rate / 2) << "back at the left locator, time 0";
    ASSERT_TRUE(position.barsKnown);
    EXPECT_EQ(position.bar, 1) << "and bar 1 again";
    press(kStopButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transportRolls(); }, kWaitMs)) << "Stop stops the transport";
    toggleCycle(programTransport());
}

// Leading, another program takes the timebase while the song plays: the window says so once
// and follows from then on (another program's stop stops the song).
TEST_F(JackTransportWindowTest, LeadTakenByAnotherProgramIsToldOnceAndFollowed) {
    if (!join(JackTransportMode::lead)) GTEST_SKIP() << "no JACK server";
    press(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transportRolls(); }, kWaitMs)) << "Play starts the transport";
    peer->takeTimebase();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(kTimebaseLostMessage) > 0; }, kWaitMs)) << "the window says so";
    EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::follow));
    QTest::qWait(300);
    EXPECT_EQ(count(kTimebaseLostMessage), 1) << "once";
    EXPECT_TRUE(transportRolls());
    EXPECT_EQ(state().stopped.load(), 0) << "the song plays on";
    peer->stop();
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() != 0; }, kWaitMs)) << "another client's stop";
}

// Another program leads when the program asks to lead: the window asks, once, whether to take
// the timebase; told no, it follows and the other program stays the master (77 beats a minute).
TEST_F(JackTransportWindowTest, LeadRefusedAsksOnceAndFollowsWhenToldNo) {
    if (!leadBesideAnotherMaster()) GTEST_SKIP() << "no JACK server";
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(kTakeTimebaseQuestion) > 0; }, kWaitMs)) << "the window asks";
    QTest::qWait(300);
    EXPECT_EQ(count(kTakeTimebaseQuestion), 1) << "once";
    EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::follow));
    EXPECT_DOUBLE_EQ(masterTempo(), 77) << "the other program stays the master";
    peer->start();
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, kWaitMs)) << "the song follows its start";
    peer->stop();
}

// Told yes, with the real question on the screen (saved as take_timebase_question.png), the
// program takes the timebase: the other programs read the song's 120 beats a minute and its
// bars, and the song leads the transport.
TEST_F(JackTransportWindowTest, LeadRefusedTakesTheTimebaseWhenToldYes) {
    // A window closed earlier in this process asked the application to quit, and after that
    // every modal loop returns at once; a run of the application's loop clears it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    setModalScript({});
    int questions = 0;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->text().toStdString() != kTakeTimebaseQuestion) return;
        if (++questions == 1) saveScreenshot(box, "take_timebase_question.png");
        box->button(QMessageBox::Yes)->click();
    });
    answering.start(50);
    if (!leadBesideAnotherMaster()) GTEST_SKIP() << "no JACK server";
    EXPECT_TRUE(QTest::qWaitFor([&] { return questions > 0; }, kWaitMs)) << "the window asks";
    ASSERT_TRUE(QTest::qWaitFor([&] { return masterTempo() == 120; }, kWaitMs))
        << "the program is the master: " << masterTempo();
    EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::lead));
    press(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transportRolls(); }, kWaitMs)) << "Play starts the transport";
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->position().bar >= 2; }, kWaitMs)) << "the song's bars";
    EXPECT_EQ(masterTempo(), 120);
    EXPECT_EQ(questions, 1) << "asked once";
    press(kStopButton);
    answering.stop();
    scriptAnswers();
}

// klick, a metronome, is the timebase master at 90 beats a minute when the program asks to
// lead; told yes, the program takes the timebase from it, and while the song plays the other
// programs read its 120.
TEST_F(JackTransportWindowTest, LeadTakesTheTimebaseFromKlickWhenToldYes) {
    if (access("/usr/bin/klick", X_OK) != 0) GTEST_SKIP() << "klick is not installed";
    peer = std::make_unique<JackTransportPeer>("transport-peer");
    if (!peer->ready()) GTEST_SKIP() << "no JACK server";
    QProcess klick;
    klick.start("/usr/bin/klick", {"-T", "-n", "window-klick", "90"});
    ASSERT_TRUE(klick.waitForStarted());
    peer->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return masterTempo() == 90; }, kWaitMs)) << "klick leads: " << masterTempo();
    peer->stop();
    takeAnswer = kIdYes;
    state().jackTransport.mode.store(uint8_t(JackTransportMode::lead));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(kTakeTimebaseQuestion) > 0; }, kWaitMs)) << "the window asks";
    ASSERT_TRUE(QTest::qWaitFor([] { return jackTransportIs(state().jackTransport, JackTransportMode::lead); }, kWaitMs));
    press(kPlayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transportRolls(); }, kWaitMs)) << "Play starts the transport";
    EXPECT_TRUE(QTest::qWaitFor([&] { return masterTempo() == 120; }, kWaitMs)) << "the master: " << masterTempo();
    QTest::qWait(300);
    EXPECT_EQ(masterTempo(), 120) << "and stays it";
    EXPECT_EQ(count(kTakeTimebaseQuestion), 1);
    press(kStopButton);
    klick.terminate();
    klick.waitForFinished();
}

// Port A plays into another program's JACK input, which notes the frame of every message.
class JackTransportLeadStartTest : public JackTransportWindowTest {
protected:
    void beforeStart() override {
        JackTransportWindowTest::beforeStart();
        JackTestClient::silenceJackMessages();
        listener = std::make_unique<JackTestClient>();
        if (listener->ready()) {
            EXPECT_TRUE(writeDeviceNames(kDeviceNamesFileName, {listener->inPortName(), "", ""}));
        }
    }
    void beforeClose() override {
        JackTransportWindowTest::beforeClose();
        listener.reset();
    }

    // Leads, with a note on every beat of bars 1 and 2 on the track (key 72 on the downbeats).
    bool leadWithClicks(int track) {
        if (!listener->ready() || !join(JackTransportMode::lead)) return false;
        Events clicks;
        for (uint32_t beat = 0; beat < 8; ++beat) {
            clicks.push_back(noteOn(kBarOne + beat * 192, beat % 4 == 0 ? 72 : 60));
            clicks.push_back(noteOff(kBarOne + beat * 192 + 48, beat % 4 == 0 ? 72 : 60));
        }
        EngineHalt halt(state());
        return storeRecords(state(), state().currentPattern, track, clicks) != nullptr;
    }

    // The first note-on of the song's clicks (not the count-in's) the listener heard after its
    // first `from` messages.
    const JackTestClient::Received* firstClick(size_t from) {
        heard = listener->received();
        for (size_t i = from; i < heard.size(); ++i) {
            const std::vector<uint8_t>& b = heard[i].bytes;
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && (b[1] == 72 || b[1] == 60) && b[2] > 0) return &heard[i];
        }
        return nullptr;
    }

    // After the button, the transport rolls from time 0, the frame of the song's first tick, and
    // the song's first note goes out at that very frame (within a millisecond, 48 frames).
    void expectRollWithFirstNote(int button, const std::string& what) {
        const size_t before = listener->received().size();
        peer->watchRoll();
        press(button);
        // The listener and the peer each note the cycle in their own turn: both, in either order.
        ASSERT_TRUE(QTest::qWaitFor([&] { return firstClick(before) != nullptr; }, kWaitMs)) << what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer->firstRoll().seen; }, kWaitMs)) << what << ": the transport rolls";
        const JackTestClient::Received note = *firstClick(before);
        const JackTransportPeer::Roll roll = peer->firstRoll();
        const int64_t noteFrame = int64_t(note.frame) - int64_t(roll.frameTime) + int64_t(roll.frame);
        std::printf("%s: the transport rolls from frame %u; the first note at transport frame %lld\n", what.c_str(),
                    roll.frame, static_cast<long long>(noteFrame));
        EXPECT_EQ(roll.frame, 0u) << what << ": from time 0, the song's first tick";
        EXPECT_EQ(note.bytes[1], 72) << what << ": the downbeat is the first note";
        EXPECT_LE(std::abs(noteFrame), int64_t(peer->sampleRate() / 1000)) << what << ": the first note at the roll's frame";
        press(kStopButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !transportRolls(); }, kWaitMs)) << "Stop stops the transport";
    }

    std::unique_ptr<JackTestClient> listener;
    std::vector<JackTestClient::Received> heard;
};

// Leading, Play rolls the transport with the song's first note, so a program following the
// transport hears the first downbeat with it: three starts.
TEST_F(JackTransportLeadStartTest, PlayRollsTheTransportFromTheFirstTickWithTheFirstNote) {
    if (!leadWithClicks(0)) GTEST_SKIP() << "no JACK server";
    ASSERT_NE(state().midiOutA.load(), 0) << "port A plays into " << listener->inPortName();
    for (int start = 1; start <= 3; ++start)
        ASSERT_NO_FATAL_FAILURE(expectRollWithFirstNote(kPlayButton, "start " + std::to_string(start)));
}

// A recording from the start counts in with the transport standing; the transport rolls with
// bar 1 and its first note (the clicks on a track beside the one recorded).
TEST_F(JackTransportLeadStartTest, ACountInPlaysBeforeTheTransportRollsWithBarOne) {
    if (!leadWithClicks(state().currentTrack + 1)) GTEST_SKIP() << "no JACK server";
    QTimer countIn;
    bool standsInCountIn = true;
    QObject::connect(&countIn, &QTimer::timeout, [&] {
        if (state().stopped.load() == 0 && state().position.load() + 48 < kBarOne && transportRolls()) standsInCountIn = false;
    });
    countIn.start(5);
    ASSERT_NO_FATAL_FAILURE(expectRollWithFirstNote(kRecordButton, "recording"));
    EXPECT_TRUE(standsInCountIn) << "the transport stands while the count-in plays";
}

}  // namespace
