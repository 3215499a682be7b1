// Typed entry in the lower panel of the real main window while an editor or the mixer is
// open, and the value box itself: what is typed goes to the box, Escape cancels it, Enter
// takes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editors/event_list/event_list.h"
#include "editors/home/home_view.h"
#include "dialogs/value_parsers.h"
#include "drawing/main_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/timebase.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"

namespace {

class TypedEntryTest : public ProgramWindowFixture {
protected:
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "DOUBLECLICKBOX") takesSaid.push_back(request.caption);
        return ProgramWindowFixture::answer(request);
    }
    std::vector<std::string> takesSaid;  // what each value box said it takes

    static QPoint middle(int number) {
        const Rect rect = rectOf(number);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // As a person double-clicks: the window's timer ticks between the first click and the
    // second press, and must not take the first click as a single one.
    static void doubleClick(QPoint at) {
        QTest::mouseMove(client(), at);
        QTest::mousePress(client(), Qt::LeftButton, {}, at);
        QTest::qWait(40);
        QTest::mouseRelease(client(), Qt::LeftButton, {}, at);
        QTest::qWait(40);
        QTest::mouseDClick(client(), Qt::LeftButton, {}, at);
        // Longer than the wait of a single click, which would step the value.
        QTest::qWait(400);
    }

    // A track with a note, so that the event list opens on it.
    void writeNote() {
        state().currentTrack = 0;
        ASSERT_TRUE(storeRecords(state(), state().currentPattern, 0, {noteOn(3072, 60, 100), noteOff(3264, 60)}));
    }

    void openView(Qt::Key key, View view) {
        QTest::keyClick(client(), key);
        ASSERT_TRUE(QTest::qWaitFor([view] { return programValues().view == view; }, 2000));
        QTest::qWait(50);
    }

    struct Field {
        const char* name;
        int number;
        std::function<int()> value;
        const char* typed;
        int typedValue;
    };

    // Tempo, left locator and numerator: a double click answered with nothing typed changes
    // nothing; one answered with a value sets it.
    void typeIntoTheLowerPanel() {
        const Field fields[] = {
            {"tempo", kTempoField, [] { return programValues().timebase.tempoHundredths; }, "150", 15000},
            {"left locator", kLeftLocatorField, [] { return int(state().leftLocator.load()); }, "5", 3072 + 4 * 768},
            {"numerator", kNumeratorField, [] { return int(signatureAt(state(), state().position.load()).numerator); },
             "3", 3},
        };
        for (const Field& field : fields) {
            const View view = programValues().view;
            const int before = field.value();
            ASSERT_NE(before, field.typedValue) << field.name;
            const int boxes = count("DOUBLECLICKBOX");
            typed = "";
            doubleClick(middle(field.number));
            EXPECT_EQ(count("DOUBLECLICKBOX"), boxes + 1) << field.name << ": the box opens";
            EXPECT_EQ(field.value(), before) << field.name << ": the double click itself changes nothing";
            typed = field.typed;
            doubleClick(middle(field.number));
            EXPECT_EQ(count("DOUBLECLICKBOX"), boxes + 2) << field.name;
            EXPECT_EQ(field.value(), field.typedValue) << field.name << ": the typed value is taken";
            EXPECT_EQ(programValues().view, view) << field.name;
        }
    }

    // The real box, not the script's answer: the keys are sent to it from a timer while the
    // double click waits for it to close.
    std::string typeIntoRealBox(QPoint at, const QString& keys, Qt::Key closing) {
        bool found = false;
        whenTheBoxShows(at, [&](QLineEdit* box) {
            found = true;
            QTest::keyClicks(box, keys);
            QTest::keyClick(box, closing);
        });
        return found ? "" : "no value box was shown";
    }

    // Double-clicks the point with the real value box, not the script's answer; `inBox` runs
    // once the box shows, from a timer, while the double click waits for the box to close.
    void whenTheBoxShows(QPoint at, const std::function<void(QLineEdit*)>& inBox) {
        // A window closed earlier in this process asked the application to quit, and after
        // that every modal loop returns at once; a run of the application's loop clears it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        setModalScript({});
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QLineEdit*>(widget);
                if (!box || !box->isVisible()) continue;
                poll.stop();
                inBox(box);
                return;
            }
        });
        poll.start(20);
        doubleClick(at);
        poll.stop();
        scriptAnswers();
    }
};

TEST_F(TypedEntryTest, LowerPanelTakesTypedValuesWhileTheEventListIsOpen) {
    writeNote();
    openView(Qt::Key_E, View::editor);
    typeIntoTheLowerPanel();
}

TEST_F(TypedEntryTest, LowerPanelTakesTypedValuesWhileTheMixerIsOpen) {
    openView(Qt::Key_J, View::mixer);
    typeIntoTheLowerPanel();
}

// In the mixer, Enter would close it: typed into the box it only takes the value, and Escape
// leaves the field as it was.
TEST_F(TypedEntryTest, EscapeCancelsTheBoxAndEnterTakesItWithoutReachingTheWindow) {
    openView(Qt::Key_J, View::mixer);
    const auto tempo = [] { return programValues().timebase.tempoHundredths; };
    ASSERT_EQ(tempo(), 12000);
    EXPECT_EQ(typeIntoRealBox(middle(kTempoField), "150", Qt::Key_Escape), "");
    EXPECT_EQ(tempo(), 12000) << "a cancelled box changes nothing";
    EXPECT_EQ(programValues().view, View::mixer);
    EXPECT_EQ(typeIntoRealBox(middle(kTempoField), "150", Qt::Key_Return), "");
    EXPECT_EQ(tempo(), 15000);
    EXPECT_EQ(programValues().view, View::mixer) << "Enter went to the box, not to the mixer";
}

// The box over the velocity of the cursor row covers the old value's characters as drawn,
// and no more than a character beyond them on the left.
TEST_F(TypedEntryTest, TheEventListsBoxLiesOnTheCharactersOfItsColumn) {
    writeNote();
    openView(Qt::Key_E, View::editor);
    const int H = homeView().panels.units.H, V = homeView().panels.units.V;
    const int width = fontMetrics(homeView().panels.fonts.font[kFixedFont]).averageCharWidth;
    ASSERT_GT(width, 0);
    // The row is 52 characters right-aligned at 55 H; the velocity is characters 31 to 33.
    const int textLeft = 55 * H - (52 - 31) * width, textRight = 55 * H - (52 - 34) * width;
    const int top = 3 * V, bottom = 4 * V;  // the cursor row is the first
    invalidate(window);
    QTest::qWait(100);
    const QImage image = client()->grab().toImage();
    const QColor background = image.pixelColor(55 * H - 2, top + 1);
    int inkLeft = 55 * H, inkRight = 0;
    for (int x = textLeft - width; x < textRight + width; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (image.pixelColor(x, y) == background) continue;
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
        }
    }
    ASSERT_LT(inkLeft, inkRight) << "the velocity 100 is drawn";
    QRect box;
    const QPoint at{(textLeft + textRight) / 2, (top + bottom) / 2};
    ASSERT_EQ(eventListEditor().cursorRow, 0);
    whenTheBoxShows(at, [&](QLineEdit* edit) {
        box = QRect(client()->mapFromGlobal(edit->geometry().topLeft()), edit->size());
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    ASSERT_FALSE(box.isEmpty()) << "the value box was shown at " << at.x() << ", " << at.y() << " (H " << H
                                << ", character width " << width << ")";
    EXPECT_LE(box.left(), inkLeft) << "the old first digit would show beside the box";
    EXPECT_GE(box.right(), inkRight);
    EXPECT_GE(box.left(), textLeft - width);
    EXPECT_LE(box.top(), top);
    EXPECT_GE(box.bottom(), bottom - 1);
}

// A signature typed as a musician writes it, 3/4, in either box sets the whole signature; one
// number sets the box's part. A position takes bar:beat as well as bar.beat. Each box says
// what it takes while it is empty.
TEST_F(TypedEntryTest, TheSignatureTakesThreeFourAndEachBoxSaysWhatItTakes) {
    const auto signature = [] { return signatureAt(state(), state().position.load()); };
    const struct {
        int field;
        const char* typed;
        int numerator, denominator;
    } signatures[] = {
        {kNumeratorField, "3/4", 3, 4},
        {kDenominatorField, "6/8", 6, 8},
        {kNumeratorField, "5", 5, 8},
        {kDenominatorField, "4", 5, 4},
    };
    for (const auto& c : signatures) {
        typed = c.typed;
        doubleClick(middle(c.field));
        EXPECT_EQ(signature().numerator, c.numerator) << c.typed;
        EXPECT_EQ(signature().denominator, c.denominator) << c.typed;
        ASSERT_FALSE(takesSaid.empty());
        EXPECT_EQ(takesSaid.back(), kTakesSignature);
    }
    const auto expected = parsePosition(state(), programValues().timebase, "3.2", 0, false);
    ASSERT_TRUE(expected.has_value());
    typed = "3:2";
    doubleClick(middle(kLeftLocatorField));
    EXPECT_EQ(int(state().leftLocator.load()), *expected) << "bar:beat";
    EXPECT_EQ(takesSaid.back(), positionTakes(programValues().timebase, false));
    typed = "120.5";
    doubleClick(middle(kTempoField));
    EXPECT_EQ(programValues().timebase.tempoHundredths, 12050);
    EXPECT_EQ(takesSaid.back(), kTakesTempo);

    // The real box shows it while empty, and the tip under the narrow box says it in full.
    QString shownTakes, tipText;
    whenTheBoxShows(middle(kNumeratorField), [&](QLineEdit* box) {
        shownTakes = box->placeholderText();
        QLabel* tip = nullptr;
        QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "valueBoxTakes" && widget->isVisible()) tip = qobject_cast<QLabel*>(widget);
            return tip != nullptr;
        }, 1000);
        if (tip) {
            tipText = tip->text();
            saveScreenshot(tip, "value_box_says_what_it_takes.png");
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(shownTakes.toStdString(), kTakesSignature);
    EXPECT_EQ(tipText.toStdString(), kTakesSignature);
}

}  // namespace
