// Random input on the real window: a song loaded, every command and key of the program, clicks
// and drags anywhere, playback and recording on the loopback devices and track functions with
// the editors open, every box answered with Return or Escape at random. After each step the
// pool holds together. The steps come from a seed; each one is printed as it is taken, so that
// a failure, or a sanitizer report that ends the program, names the seed and the steps to
// replay it. The suites replay a fixed list of seeds that once found a fault, each for its
// number of steps; fresh seeds run for a given time from scripts/random_input.sh
// (TAVELO_RANDOM_SECONDS, and TAVELO_RANDOM_SEED to replay one).
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/shell_state.h"
#include "app/shutdown.h"
#include "state/engine_lock.h"
#include "drawing/main_layout.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "resources/command_ids.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"

namespace {

// The seeds every run of the suites replays: each one that found a fault, with the steps it
// takes to reach it and a few more, and a few that held through a long run, for their first
// steps.
struct FixedRun {
    unsigned seed;
    int steps;
};
void PrintTo(const FixedRun& run, std::ostream* out) { *out << "seed " << run.seed << ", " << run.steps << " steps"; }
constexpr FixedRun kFixedRuns[] = {
    {2844157372u, 380},  // step 376: Select Notes on a grid whose track Remix by channel had emptied
    {236423853u, 150},   // held 1198 steps
    {3358301715u, 150},  // held 1714 steps
};

// The help items open the desktop's browser, outside the program.
constexpr int kHelpItems[] = {kUsingHelpCommand, kHelpIndexCommand, kTutorialCommand};
constexpr int kFunctionCommands[] = {kModifyTrackCommand, kCopyTrackCommand, kCopyPatternCommand, kPushTrackCommand,
                                     kDeleteEventsCommand, kKeepEventsCommand, kTransformEventsCommand, kUndoCommand,
                                     kMirrorPitchesCommand, kReversePitchesCommand, kCopyTrackSegmentCommand,
                                     kCopyPatternSegmentCommand, kCheckTrackCommand, kCheckNoteOverlapCommand,
                                     kChangeNoteLengthCommand, kFreezeQuantizeCommand, kFreezeParametersCommand,
                                     kInsertMeasuresCommand, kDeleteMeasuresCommand, kMixdownCommand,
                                     kRemixByNoteCommand, kRemixByChannelCommand};
constexpr const char* kTypedTexts[] = {"", "1", "17", "-5", "abc", "999999", "1.2.0", "C#4"};

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

Qt::Key qtKey(int key) {
    if (key >= 'A' && key <= 'Z') return Qt::Key(Qt::Key_A + (key - 'A'));
    if (key == kKeyBackspace) return Qt::Key_Backspace;
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers qtModifiers(int modifiers) {
    Qt::KeyboardModifiers m;
    if (modifiers & kModShift) m |= Qt::ShiftModifier;
    if (modifiers & kModControl) m |= Qt::ControlModifier;
    if (modifiers & kModAlt) m |= Qt::AltModifier;
    return m;
}

// Every accelerator of the program, the transport keys, the keys of the panels and editors,
// and Return and Escape.
std::vector<Key> programKeys() {
    addMainMenu();
    std::vector<Key> keys;
    const AcceleratorTable* table = findAcceleratorTable("TAVELO");
    for (int i = 0; table && i < table->count; ++i)
        keys.push_back({qtKey(table->entries[i].key), qtModifiers(table->entries[i].modifiers)});
    for (Qt::Key k : {Qt::Key_0, Qt::Key_Period, Qt::Key_Enter, Qt::Key_Asterisk, Qt::Key_Slash, Qt::Key_Plus,
                      Qt::Key_Minus, Qt::Key_1, Qt::Key_5})
        keys.push_back({k, Qt::KeypadModifier});
    for (int f = 0; f < 12; ++f) {
        keys.push_back({Qt::Key(Qt::Key_F1 + f), {}});
        keys.push_back({Qt::Key(Qt::Key_F1 + f), Qt::ShiftModifier});
    }
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_B, Qt::Key_C, Qt::Key_P, Qt::Key_J, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                      Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Insert,
                      Qt::Key_Delete, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab})
        keys.push_back({k, {}});
    keys.push_back({Qt::Key_Space, Qt::ShiftModifier});
    return keys;
}

// Every item of the main menu but help.
std::vector<int> menuCommands() {
    addMainMenu();
    std::vector<int> ids;
    const MenuResource* menu = findMenuResource("MAIN_MENU");
    for (int i = 0; menu && i < menu->count; ++i) {
        const int id = menu->entries[i].id;
        if (id <= 0 || std::find(std::begin(kHelpItems), std::end(kHelpItems), id) != std::end(kHelpItems)) continue;
        ids.push_back(id);
    }
    return ids;
}

unsigned freshSeed() {
    if (const char* given = std::getenv("TAVELO_RANDOM_SEED")) return unsigned(std::strtoul(given, nullptr, 10));
    return unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
}

class RandomInputTest : public ProgramWindowFixture {
protected:
    void beforeStart() override { writeLoopbackSettings(true); }
    void beforeClose() override {
        atRandom = false;  // the window closes at the end
        state().recording.store(0);
        state().stopped.store(1);
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    // Return (the first button, OK or Yes) or Escape (Cancel, or No where there is none);
    // the close question is always cancelled so that the window stays.
    ModalAnswer answer(const ModalRequest& request) override {
        if (!atRandom) return ProgramWindowFixture::answer(request);
        const bool escape = chance(40);
        switch (request.kind) {
            case ModalKind::MessageBox: {
                if (request.text == kCloseQuestion) return {kIdCancel, {}, {}};
                switch (request.flags & 0xF) {
                    case kMbOkCancel: return {escape ? kIdCancel : kIdOk, {}, {}};
                    case kMbYesNoCancel: return {escape ? kIdCancel : kIdYes, {}, {}};
                    case kMbYesNo: return {escape ? kIdNo : kIdYes, {}, {}};
                    case kMbRetryCancel: return {kIdCancel, {}, {}};
                    default: return {kIdOk, {}, {}};
                }
            }
            case ModalKind::FileDialog: {
                const std::string here = folder.path().toStdString();
                const std::string names[] = {"", song, here + "/R.SNG", here + "/R.MID", here + "/R.TRK"};
                return {0, escape ? std::string() : names[pick(5)], {}};
            }
            case ModalKind::Dialog:
                if (request.text == "DOUBLECLICKBOX") return {escape ? 2 : 1, {}, kTypedTexts[pick(8)]};
                return {escape ? 2 : 1, {}, {}};
            case ModalKind::PopupMenu: return {0, {}, {}};
        }
        return {0, {}, {}};
    }

    void log(const std::string& step) {
        steps.push_back(step);
        std::fprintf(stderr, "random input seed %u step %zu: %s\n", seed, steps.size(), step.c_str());
    }

    QPoint anywhere() {
        QWidget* area = client();
        return area ? QPoint(pick(area->width()), pick(area->height())) : QPoint();
    }

    void press(const Key& k) {
        log("key " + QKeySequence(int(k.key) | int(k.modifiers)).toString().toStdString() +
            (k.modifiers & Qt::KeypadModifier ? " (keypad)" : ""));
        if (QWidget* area = client()) QTest::keyClick(area, k.key, k.modifiers);
    }

    void command(int id) {
        log("command " + std::to_string(id));
        sendMessage(window, Message::Command, id);
    }

    void clickButton(int number) {
        const Rect r = rectOf(number);
        click(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), 1);
    }

    // A few notes played into the input while the transport records.
    void record() {
        log("record with notes played, then stop");
        clickButton(kRecordButton);
        for (int i = 0; i < 3; ++i) {
            const uint8_t key = uint8_t(48 + pick(24));
            midi::loopback::inject("Loop In", {0x90, key, 90}, midi::msClock());
            QTest::qWait(40);
            midi::loopback::inject("Loop In", {0x80, key, 0}, midi::msClock());
        }
        clickButton(kStopButton);
    }

    void step() {
        const int kind = pick(100);
        if (kind < 30) return press(keys[size_t(pick(int(keys.size())))]);
        if (kind < 50) return command(commands[size_t(pick(int(commands.size())))]);
        if (kind < 70) {
            const QPoint at = anywhere();
            const int buttons = 1 + pick(2);
            log("click " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " button " + std::to_string(buttons));
            return click(at, buttons, chance(20) ? Qt::ShiftModifier : Qt::NoModifier);
        }
        if (kind < 78) {
            const QPoint from = anywhere(), to = anywhere();
            log("drag " + std::to_string(from.x()) + "," + std::to_string(from.y()) + " to " + std::to_string(to.x()) +
                "," + std::to_string(to.y()));
            return dragAfterStart(from, to, chance(70) ? Qt::LeftButton : Qt::RightButton);
        }
        if (kind < 84) {
            log("play, then stop");
            clickButton(kPlayButton);
            QTest::qWait(50 + pick(300));
            return clickButton(kStopButton);
        }
        if (kind < 88) return record();
        // A track function with an editor open over the track it changes.
        press({chance(50) ? Qt::Key_E : Qt::Key_G, {}});
        command(kFunctionCommands[pick(int(std::size(kFunctionCommands)))]);
    }

    // Loads the song, then takes random steps from the seed until `more` says enough.
    template <typename More>
    void run(unsigned runSeed, More more) {
        seed = runSeed;
        random.seed(seed);
        ASSERT_GT(keys.size(), 40u);
        ASSERT_GT(commands.size(), 40u);
        ASSERT_TRUE(importPackagedSong()) << "the package planetblupi-music-midi is missing";
        song = chosenFile;
        log("load " + song);
        ASSERT_TRUE(songHolds()) << replay();
        atRandom = true;
        while (more()) {
            step();
            ASSERT_NE(shell().window, nullptr) << replay();
            ASSERT_TRUE(songHolds()) << replay();
            if (HasFailure()) FAIL() << replay();
        }
        std::fprintf(stderr, "random input seed %u: %zu steps held\n", seed, steps.size());
    }

    ::testing::AssertionResult songHolds() {
        EngineHalt halt(state());
        return poolConsistentBesideUndo(state());
    }

    std::string replay() const {
        std::string text = "replay with TAVELO_RANDOM_SEED=" + std::to_string(seed) + "; the steps:\n";
        for (size_t i = 0; i < steps.size(); ++i) text += std::to_string(i + 1) + " " + steps[i] + "\n";
        return text;
    }

    unsigned seed = 0;
    std::mt19937 random;
    std::vector<Key> keys = programKeys();
    std::vector<int> commands = menuCommands();
    std::vector<std::string> steps;
    std::string song;
    bool atRandom = false;  // the song is loaded with the usual answers first
};

class RandomInputReplay : public RandomInputTest, public ::testing::WithParamInterface<FixedRun> {};

TEST_P(RandomInputReplay, PoolHoldsAfterEveryStep) {
    run(GetParam().seed, [&] { return int(steps.size()) < GetParam().steps; });
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomInputReplay, ::testing::ValuesIn(kFixedRuns),
                         [](const ::testing::TestParamInfo<FixedRun>& info) { return "seed" + std::to_string(info.param.seed); });

TEST_F(RandomInputTest, FreshSeedForAGivenTime) {
    const char* seconds = std::getenv("TAVELO_RANDOM_SECONDS");
    if (!seconds) GTEST_SKIP() << "fresh seeds run from scripts/random_input.sh";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, std::atoi(seconds)));
    run(freshSeed(), [end] { return std::chrono::steady_clock::now() < end; });
}

}  // namespace
