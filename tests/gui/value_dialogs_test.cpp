// The function dialog frame, "Define Mixer Control" and the value box, run for real under
// the offscreen platform and driven with synthetic mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "dialogs/define_mixer_control.h"
#include "dialogs/function_dialog.h"
#include "dialogs/value_box.h"
#include "dialogs/value_parsers.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"
#include "resources/value_dialog_templates.h"

namespace {

// Counts the Close messages that reach the owner window, so a test can show they were held back
// while the value box was open.
int ownerCloseRequests = 0;

// Handles every message of the owner window by returning 0. Only Close is counted.
intptr_t ownerProc(Window*, Message message, uintptr_t, intptr_t) {
    if (message == Message::Close) ++ownerCloseRequests;
    return 0;
}

// Runs `drive` once the modal dialog is up, while the dialog's own loop runs.
void whenDialogOpen(std::function<void(QWidget* dialog)> drive) {
    // The dialog calls block until the dialog closes, so the driving code is queued with a
    // zero-delay timer. It runs inside the dialog's own event loop, once the modal widget exists,
    // after a 30 ms settle.
    QTimer::singleShot(0, [drive] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::qWait(30);
        drive(dialog);
    });
}

// The field of the mixer dialog: the one label without text.
QPoint fieldCentre(QWidget* dialog) {
    // The first child QLabel with empty text is taken as the field. Its geometry centre is in the
    // coordinates of the label's parent.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) return label->geometry().center();
    }
    // With no such label, the failure is recorded and the point (0,0) is returned.
    ADD_FAILURE() << "no field";
    return {};
}

// Matches the exact button text, including the '&' of the mnemonic, as in "&OK".
void clickButton(QWidget* dialog, const char* text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text;
}

// Presses the buttons on the point, keeps them held for holdMs, then releases them.
void hold(QWidget* dialog, QPoint at, std::initializer_list<Qt::MouseButton> buttons, int holdMs) {
    // Every button is pressed before any is released, so two buttons are held at the same time.
    // The wait after release lets the dialog finish handling the clicks.
    for (Qt::MouseButton button : buttons) QTest::mousePress(dialog, button, {}, at);
    QTest::qWait(holdMs);
    for (Qt::MouseButton button : buttons) QTest::mouseRelease(dialog, button, {}, at);
    QTest::qWait(20);
}

struct ValueDialogs : ::testing::Test {
    SequencerState state{};
    TimebaseSettings timebase{};
    Window* owner = nullptr;
    LayoutUnits units{};
    ScreenFonts fonts{};

    // The owner is a real main window, shown before any dialog opens over it. The fader starts at
    // 50, which the click test counts from.
    void SetUp() override {
        units = layoutUnits(windowFontMetrics(), 2);
        createScreenFonts(fonts, units);
        owner = createMainWindow(WindowClass{"Tavelo", ownerProc, "", "", false});
        showWindow(owner);
        state.faderController = 50;
    }
    // Resets the modal script and the global increaseButton, since tests change both. The last
    // wait runs pending events after the windows are destroyed.
    void TearDown() override {
        setModalScript({});
        increaseButton = kLeftButton;
        destroyWindow(owner);
        destroyScreenFonts(fonts);
        QTest::qWait(0);
    }
    DialogEnvironment environment() { return DialogEnvironment{owner, &state, &timebase, 2, &units, &fonts}; }
};

// From 50, a left click gives 51 and two right clicks give 49. Both buttons together move ten in
// the last direction, to 39. A click beside the field keeps 39, and a long left hold steps up
// repeatedly.
TEST_F(ValueDialogs, MixerControlChangesLiveByClicksAndClosesWithOk) {
    std::vector<int> seen;
    whenDialogOpen([&](QWidget* dialog) {
        const QPoint field = fieldCentre(dialog);
        hold(dialog, field, {Qt::LeftButton}, 60);  // one step: the next is 150 ms away
        seen.push_back(state.faderController);
        hold(dialog, field, {Qt::RightButton}, 60);
        hold(dialog, field, {Qt::RightButton}, 60);
        seen.push_back(state.faderController);
        hold(dialog, field, {Qt::RightButton, Qt::LeftButton}, 60);  // ten in the last direction
        seen.push_back(state.faderController);
        hold(dialog, QPoint(3, 3), {Qt::LeftButton}, 60);  // beside the field
        seen.push_back(state.faderController);
        hold(dialog, field, {Qt::LeftButton}, 400);  // held: repeats after 150 ms
        seen.push_back(state.faderController);
        // Saves a picture of the open dialog under the build directory, creating the folder first.
        const QString shot = QDir(TAVELO_BINARY_DIR).filePath("screenshots/define_mixer_control.png");
        QDir().mkpath(QFileInfo(shot).path());
        dialog->grab().save(shot);
        clickButton(dialog, "&OK");
    });
    // Blocks until OK is clicked inside the queued drive code. After that, the five values seen
    // along the way are checked.
    defineMixerControl(environment());
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], 51);
    EXPECT_EQ(seen[1], 49);
    EXPECT_EQ(seen[2], 39);
    EXPECT_EQ(seen[3], 39);
    // Held for 400 ms: several steps at the timer's rate, at most one per 10-ms tick.
    EXPECT_GT(seen[4], 39 + 2);
    EXPECT_LE(seen[4], 39 + 42);
    EXPECT_EQ(state.faderController, seen[4]);
}

// With the right button set to increase, a right click at 127 stays at the top of the range, and a
// left click then lowers the value to 126.
TEST_F(ValueDialogs, RightButtonIncreasesWhenChosen) {
    increaseButton = kRightButton;
    state.faderController = 127;
    int afterRight = -1;
    whenDialogOpen([&](QWidget* dialog) {
        hold(dialog, fieldCentre(dialog), {Qt::RightButton}, 60);
        afterRight = state.faderController;
        hold(dialog, fieldCentre(dialog), {Qt::LeftButton}, 60);
        clickButton(dialog, "&OK");
    });
    defineMixerControl(environment());
    EXPECT_EQ(afterRight, 127);  // the top of the range holds
    EXPECT_EQ(state.faderController, 126);
}

// Holds what the frame's hooks record: how many change calls and OK calls there were, and the
// field value at OK.
struct FrameRecord {
    int changed = 0;
    int ok = 0;
    int32_t valueAtOk = -1;
};

// A track field already at its high of 23 stays at 23 and shows " 24". A choice field steps from 0
// to 1 and shows "On". A plain number steps from 5 to 6 but is closed with Cancel, so the result
// is 0 and the OK hook never runs, though the value stays 6.
TEST_F(ValueDialogs, FrameRunsOkOnlyForOkAndKeepsFieldsInRange) {
    static constexpr const char* kChoices[] = {"Off", "On"};
    const struct {
        const char* name;
        ValueFieldKind kind;
        int32_t value, low, high;
        bool pressOk;
        int32_t expectedValue;
        int expectedResult;
    } cases[] = {
        {"track at 23 stays 23", ValueFieldKind::track, 23, 0, 23, true, 23, 1},
        {"choice steps to the next text", ValueFieldKind::choice, 0, 0, 1, true, 1, 1},
        {"cancel runs nothing", ValueFieldKind::plainNumber, 5, 0, 99, false, 6, 0},
    };
    for (const auto& c : cases) {
        FrameRecord record;
        // The hooks are captureless lambdas, so they reach the test through frame.context, cast
        // back to FrameRecord. The second slot runs on each field change and the fourth on OK.
        static constexpr FunctionDialogHooks kHooks{
            nullptr,
            [](FunctionDialog& frame, ValueField&) { ++static_cast<FrameRecord*>(frame.context)->changed; },
            nullptr,
            [](FunctionDialog& frame) {
                auto* r = static_cast<FrameRecord*>(frame.context);
                ++r->ok;
                r->valueAtOk = frame.fields[0].value;
            },
            nullptr};
        FunctionDialog frame{};
        frame.templateName = "DEFINE_MIXER_CTRL";
        frame.hooks = &kHooks;
        frame.context = &record;
        frame.environment = environment();
        // Adds one field over the template's fader control and points its choices at "Off"/"On".
        // Only the choice kind uses them.
        addValueField(frame, 2, kFaderControlField, c.kind, c.value, c.low, c.high).choices = kChoices;
        std::string shown;
        whenDialogOpen([&](QWidget* dialog) {
            hold(dialog, fieldCentre(dialog), {Qt::LeftButton}, 40);
            shown = valueFieldText(frame, frame.fields[0]);
            if (c.pressOk) clickButton(dialog, "&OK");
            else dialog->close();  // the close box is Cancel
        });
        // runFunctionDialog gives 1 for OK and 0 for Cancel, here by closing the dialog.
        EXPECT_EQ(runFunctionDialog(frame), c.expectedResult) << c.name;
        EXPECT_EQ(frame.fields[0].value, c.expectedValue) << c.name;
        EXPECT_EQ(record.changed, 1) << c.name;
        EXPECT_EQ(record.ok, c.pressOk ? 1 : 0) << c.name;
        if (c.pressOk) EXPECT_EQ(record.valueAtOk, c.expectedValue) << c.name;
        if (c.kind == ValueFieldKind::choice) EXPECT_EQ(shown, "On");
        if (c.kind == ValueFieldKind::track) EXPECT_EQ(shown, " 24");
    }
}

// A template name that cannot be found gives -1 and shows no dialog.
TEST_F(ValueDialogs, MissingTemplateOpensNothing) {
    FunctionDialog frame{};
    frame.templateName = "NO_SUCH_DIALOG";
    frame.environment = environment();
    EXPECT_EQ(runFunctionDialog(frame), -1);
}

// arrangementTable points one entry into the vector, so index -1 is readable. Only the fourth case
// sets editParallel, and then no offsets are given and no question is asked.
TEST_F(ValueDialogs, ActualPositionQuestionMovesTheOffset) {
    state.songMode = 1;
    std::vector<ArrangementEntry> entries(kArrangementEntries);
    state.arrangementTable = entries.data() + 1;
    entries[0].end = 3072;   // entry -1
    entries[1].end = 9216;   // entry 0
    state.songEntry.store(1);     // starts at 9216
    const struct {
        const char* name;
        bool actualPosition;
        int answer;
        int16_t editParallel;
        PositionOffsets expected;
        int questions;
    } cases[] = {
        {"song bar numbers", false, kIdYes, 0, {6144, 0}, 0},
        {"Yes takes song positions", true, kIdYes, 0, {0, 6144}, 1},
        {"No keeps the display base", true, kIdNo, 0, {6144, 0}, 1},
        {"parallel pattern: no offsets", true, kIdYes, 1, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        int questions = 0;
        // The script stands in for the message box. It checks the question text and its Yes/No
        // question flags, counts each time it is asked, and returns the answer of the case.
        setModalScript([&](const ModalRequest& request) {
            EXPECT_EQ(request.text, kActualPositionQuestion);
            EXPECT_EQ(request.flags, unsigned(kMbYesNo | kMbIconQuestion));
            ++questions;
            return ModalAnswer{c.answer, ""};
        });
        state.editParallel = c.editParallel;
        const PositionOffsets offsets = askPositionOffsets(environment(), true, c.actualPosition);
        EXPECT_EQ(offsets.displayBase, c.expected.displayBase) << c.name;
        EXPECT_EQ(offsets.valueOffset, c.expected.valueOffset) << c.name;
        EXPECT_EQ(questions, c.questions) << c.name;
    }
}

// The value box as the main window opens it over a field of its client area.
struct ValueBox : ValueDialogs {
    // The rectangle is 100 by 16 pixels, so a box laid over it is expected at 100 by 18.
    const Rect field{40, 60, 140, 76};
    // Runs `drive` with the box once it is up.
    void whenBoxOpen(std::function<void(QLineEdit* box)> drive) {
        // The box is a top-level window, so it is found among the visible top-level QLineEdits.
        // The last one visible wins. The 20 ms delay lets openValueBox create and show it first.
        QTimer::singleShot(20, [drive] {
            QLineEdit* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isVisible()) box = edit;
            }
            ASSERT_NE(box, nullptr);
            drive(box);
        });
    }
};

// A limit of 3 cuts "12345" to "123". The start text "Bass" is selected, so typing replaces it.
TEST_F(ValueBox, EnterAcceptsTheTypedText) {
    const struct {
        const char* start;
        int maxChars;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"", 12, "5.2", "5.2"},
        {"", 3, "12345", "123"},
        {"Bass", 10, "Drums", "Drums"},  // the current text starts selected
    };
    for (const auto& c : cases) {
        QRect placed;
        whenBoxOpen([&](QLineEdit* box) {
            placed = box->geometry();
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Return);
        });
        const std::string text = openValueBox(ValueBoxRequest{owner, field, c.maxChars, c.start, nullptr, kTakesNumber});
        EXPECT_EQ(text, c.expected) << c.typed;
        // Exactly over the field, two pixels taller.
        EXPECT_EQ(placed.width(), 100);
        EXPECT_EQ(placed.height(), 18);
    }
}

// The window system hands a person's keys and clicks to the box's window first.
TEST_F(ValueBox, KeysAndClicksThroughItsWindowReachIt) {
    // Events go to the box's QWindow rather than to the widget. The click at (1,3) moves the
    // cursor to the start, so the 7 lands before the 9.
    whenBoxOpen([](QLineEdit* box) {
        QWindow* window = box->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, '9');
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1, 3));
        QTest::keyClick(window, '7');
        QTest::keyClick(window, Qt::Key_Return);
    });
    // The click put the text cursor before the 9.
    EXPECT_EQ(openValueBox(ValueBoxRequest{owner, field, 12, "", nullptr, kTakesNumber}), "79");
}

TEST_F(ValueBox, OutsideClickAcceptsOnlyAfterAReleaseInside) {
    // Shared with a second step that runs from the event loop after the first outside click;
    // if that click had closed the box, the step finds it gone.
    struct Progress {
        // The QPointer becomes null if the box is destroyed. This is how the later step detects
        // that the first outside click closed it.
        QPointer<QLineEdit> box;
        bool openAfterFirstClick = false;
    };
    // shared_ptr keeps Progress alive for the nested timer, whose callback may run after the outer
    // lambda has returned.
    auto progress = std::make_shared<Progress>();
    whenBoxOpen([progress](QLineEdit* box) {
        progress->box = box;
        QTest::keyClicks(box, "64");
        // No release inside yet: a click outside does nothing.
        QTest::mouseClick(box->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTimer::singleShot(30, [progress] {
            if (!progress->box) return;
            progress->openAfterFirstClick = true;
            // A click inside gives the box its release inside. Only after that does the outside
            // click accept "64".
            QTest::mouseClick(progress->box, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseClick(progress->box->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        });
    });
    EXPECT_EQ(openValueBox(ValueBoxRequest{owner, field, 12, "", nullptr, kTakesNumber}), "64");
    EXPECT_TRUE(progress->openAfterFirstClick);
}

}  // namespace

namespace {

// While the box is open, neither closing the owner nor Ctrl+Q may reach ownerProc. Return then
// accepts the typed "7".
TEST_F(ValueBox, TheRestOfTheProgramWaitsWhileItIsOpen) {
    ownerCloseRequests = 0;
    whenBoxOpen([](QLineEdit* box) {
        QTest::keyClicks(box, "7");
        box->parentWidget()->close();
        QTest::keyClick(box->parentWidget(), Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(openValueBox(ValueBoxRequest{owner, field, 12, "", nullptr, kTakesNumber}), "7");
    EXPECT_EQ(ownerCloseRequests, 0);
}

// The script answers for the person with the text "120.55". The limit of 5 characters cuts it to
// "120.5", and the request carries the text "DOUBLECLICKBOX".
TEST_F(ValueBox, ATestScriptAnswersInsteadOfThePerson) {
    std::string asked;
    setModalScript([&](const ModalRequest& request) {
        asked = request.text;
        return ModalAnswer{0, "", "120.55"};
    });
    EXPECT_EQ(openValueBox(ValueBoxRequest{owner, field, 5, "", nullptr, kTakesTempo}), "120.5");
    EXPECT_EQ(asked, "DOUBLECLICKBOX");
}

}  // namespace

#include "dialogs/screen_value_fields.h"
#include "platform/ui/canvas.h"
#include "platform/ui/qt/qt_internal.h"

namespace {

// numberField and positionField on a window's own field array: the value they return, and
// drawing that stays inside the field.
struct WindowFields : ValueDialogs {
    ScreenField records[2]{};
    ClickState click{};

    // Field ids 7 and 8 are what numberField and positionField are called with below. The second
    // field is 13 character widths wide, for the bar, beat, unit and tick parts.
    ValueFieldWindow window(Canvas* canvas) {
        initialiseField(records[0], 7);
        setFieldRect(records[0], 20, 20, 80, 20 + units.V + 2);
        records[0].background = kWhiteBackground;
        initialiseField(records[1], 8);
        setFieldRect(records[1], 20, 80, 20 + 13 * units.H, 80 + units.V + 2);
        records[1].background = kWhiteBackground;
        return ValueFieldWindow{canvas, FieldArray{records, 2}, &click, units.V, 0, units.H, &state, &timebase};
    }
    // Waits for pending drawing and then grabs the owner's client area, so that two shots can be
    // compared pixel by pixel.
    QImage shot() {
        QTest::qWait(20);
        return owner->client->grab().toImage();
    }
    // How many pixels differ inside the rectangle and outside it.
    struct Changes {
        int inside = 0;
        int outside = 0;
    };
    // Assumes both images are the same size. Each differing pixel is counted inside or outside r.
    static Changes changes(const QImage& before, const QImage& after, const Rect& r) {
        Changes counted;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) ++(contains(r, x, y) ? counted.inside : counted.outside);
            }
        }
        return counted;
    }
};

// Left raises 22 to 23, and 23 stays at the high of 23. Right keeps 0 at the low. Both buttons
// move 20 down by ten to 10. The field's pixels must change only when the value differs from the
// previous case: they stay unchanged for the second case, where 23 follows 23.
TEST_F(WindowFields, NumberFieldStepsClampsAndRedrawsInPlace) {
    const struct {
        int code;
        int32_t value;
        int32_t expected;
    } cases[] = {{kLeftButton, 22, 23}, {kLeftButton, 23, 23}, {kRightButton, 0, 0}, {kBothButtons, 20, 10}};
    int32_t previous = -1;
    for (const auto& c : cases) {
        const QImage before = shot();
        Canvas* canvas = windowCanvas(owner);
        // Arguments after the click code are the field id 7, the value, the range 0 to 23, and
        // true.
        const int32_t value = numberField(window(canvas), c.code, 7, c.value, 0, 23, true);
        releaseCanvas(canvas);
        EXPECT_EQ(value, c.expected);
        // Redrawn in place: a new value changes the field and nothing around it.
        const Changes changed = changes(before, shot(), fieldRect(records[0]));
        EXPECT_EQ(changed.outside, 0) << c.value;
        EXPECT_EQ(changed.inside > 0, value != previous) << c.value;
        previous = value;
    }
}

// The pointer's x chooses the part that steps. From 3072: the left edge adds a bar (768), eight
// characters from the right end adds a beat (192), five characters from the right end subtracts a
// unit (48), and the last pixel adds a tick. A right click on the bar part would go to 2304, so it
// stops at the low of 3000.
TEST_F(WindowFields, PositionFieldStepsThePartUnderThePointer) {
    // No signature chain: 4/4 throughout.
    Canvas* canvas = windowCanvas(owner);
    const ValueFieldWindow fields = window(canvas);
    const int right = records[1].right;
    const struct {
        int x;
        int code;
        int32_t value;
        int32_t expected;
    } cases[] = {
        {records[1].left + 1, kLeftButton, 3072, 3840},            // bar
        {right - 8 * units.H, kLeftButton, 3072, 3264},            // beat
        {right - 5 * units.H, kRightButton, 3072, 3024},           // unit
        {right - 1, kLeftButton, 3072, 3073},                      // tick
        {records[1].left + 1, kRightButton, 3072, 3000},           // kept at the low limit
    };
    for (const auto& c : cases) {
        // Each case calls field id 8 with the pointer at y 90, a range from 3000 to kLastLocator,
        // and the value 3072.
        EXPECT_EQ(positionField(fields, c.code, {c.x, 90}, 8, c.value, 0, 3000, int32_t(kLastLocator)), c.expected)
            << c.x;
    }
    releaseCanvas(canvas);
}

}  // namespace
