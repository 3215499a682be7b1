/*
 * Intercepts each modal request from the real window: dialogs of the one family are recorded,
 * handed to the test, then closed; Yes/No boxes get yesNoAnswer; all else goes to the base
 * fixture.
 */
#include "tests/gui/dialog_command_fixture.h"

#include <QTest>

#include "state/engine_lock.h"

void DialogCommandFixture::SetUp() {
    ProgramWindowFixture::SetUp();
    // Each test starts on track 1 of pattern 1, whichever the test before it left current.
    state().currentPattern = 0;
    state().currentTrack = 0;
}

ModalAnswer DialogCommandFixture::answer(const ModalRequest& request) {
    // The low four bits of flags select the box's button set.
    if (request.kind == ModalKind::MessageBox && (request.flags & 0xF) == kMbYesNo) return {yesNoAnswer, {}, {}};
    if (request.kind != ModalKind::Dialog || !family(request.text.c_str())) return ProgramWindowFixture::answer(request);
    dialogShown = request.text;
    captionShown = request.caption;
    if (inDialog) inDialog(request.dialog);
    // If the test ended the dialog itself, that ending stands.
    if (!dialogEnded(request.dialog)) pressDialogButton(request.dialog, closingButton);
    return {result, {}, {}};
}

void DialogCommandFixture::run(int command) {
    sendMessage(window, Message::Command, command);
    QTest::qWait(10);
}

// The halt lasts until the store finishes.
void DialogCommandFixture::writeTempos(const Events& records) {
    EngineHalt halt(state());
    storeConductorRecords(state(), state().tempoTrack, records);
}
