#pragma once
// The program started for real in a temporary folder on the offscreen platform, with every
// modal box answered by a script that records what was asked. Each test fixture of the main
// window derives from it and overrides the hooks where it differs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <string>
#include <vector>

#include "state/sequencer_state.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/ui/geometry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"

struct Asked {
    ModalKind kind;
    std::string text;
    unsigned flags;
};

class ProgramWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // False for a fixture whose tests start the program themselves.
    virtual bool startsInSetUp() const { return true; }
    // Runs before the program starts, e.g. to write the settings it reads.
    virtual void beforeStart() {}
    // Runs before the window is closed at the end of a test; a take still recording is ended.
    virtual void beforeClose();
    // The answer to a modal box; the request is already in asked.
    virtual ModalAnswer answer(const ModalRequest& request);

    ModalAnswer messageBoxAnswer(const ModalRequest& request) const;
    // Sets the script that records each request and answers it.
    void scriptAnswers();
    // Starts the program and lets the first timer tick show the about box and the hint.
    static Window* start(const std::string& commandLine = "");
    int count(const std::string& text) const;
    // Boxes whose text begins with `text` (a message with its reason after it).
    int countStarting(const std::string& text) const;
    // A real song: a MIDI file of the Debian package planetblupi-music-midi imported and its
    // first track with data made current. False when the package is not installed.
    bool importPackagedSong();

    // Port A on the loopback output "Loop A" and, when asked, the input on "Loop In", in the
    // settings the program reads at its start.
    void writeLoopbackSettings(bool withInput);
    // A keyboard on another JACK client, chosen as the input by its port's name, beside port A
    // on "Loop A" (the sound systems' module loaded first, as the program loads it). Its input
    // is named only when it reached a JACK server (ready()).
    std::unique_ptr<JackTestClient> writeJackKeyboardSettings();
    // The notes switched on at "Loop A", in the order they were sent.
    static std::vector<int> notesPlayed();

    static QWidget* client();
    // Saves the widget as it is drawn now as screenshots/<fileName>.
    static void saveScreenshot(QWidget* widget, const char* fileName);
    static Rect rectOf(int number);
    static SequencerState& state();

    void doubleClicksOff();
    // A click with the buttons (1 left, 2 right, 3 both) and modifiers, held until a timer
    // tick has taken it (it clears the pressed flags), or for holdMs. The buttons are let go
    // from a timer, as a click may wait for the release inside its handler.
    void click(QPoint at, int buttons, Qt::KeyboardModifiers modifiers = {}, int holdMs = 0);
    // Presses the button at from, moves to the point in two steps once the drag has begun (its
    // cursor shows, however late a loaded machine serves the press; after a while regardless)
    // and lets go with the modifiers (held from the press on when asked), at the last point
    // once releaseWhen holds (asked every few ms while the drag goes on; 4 s at most).
    void dragAfterStart(QPoint from, QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                        bool heldFromPress = false, const std::function<bool()>& releaseWhen = {});

    QTemporaryDir folder;
    QString previous;
    Window* window = nullptr;
    std::vector<Asked> asked;
    int closeAnswer = kIdNo;
    int saveChangesAnswer = kIdNo;  // "Save changes to NAME?" before a song is replaced
    int okCancelAnswer = kIdOk;
    int popupChoice = 0;
    std::string chosenFile;
    std::string typed;  // the text typed into the value box
};
