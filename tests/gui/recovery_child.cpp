/*
 * Runs the program as a child process for the recovery tests: it starts in the given folder,
 * stores an edit, reports each step on standard output, and then stays until its window is gone.
 * Each early return code names the step that failed.
 */
#include "tests/gui/recovery_child.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>

#include "app/program.h"
#include "app/shell_state.h"
#include "autosave/autosave.h"
#include "state/engine_lock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_script.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"
#include "tests/support/chain_fixture.h"

int editAndWait(const char* folder) {
    QDir::setCurrent(folder);
    resetProgramState();
    // Every message box gets OK and every other request gets 1, so no startup question waits for a
    // user.
    setModalScript([](const ModalRequest& request) {
        return ModalAnswer{request.kind == ModalKind::MessageBox ? kIdOk : 1, {}, {}};
    });
    if (!startProgram("")) return 2;
    if (!QTest::qWaitFor([] { return !shell().firstTick; }, 5000)) return 3;
    {
        SequencerState& state = *programValues().state;
        EngineHalt halt(state);
        if (!storeRecords(state, 0, 0, noteRun({.count = kEditedNotes}))) return 4;
    }
    std::printf("edited\n");
    std::fflush(stdout);
    if (autosaveSeconds() > 0) {
        const QString recovery = QString::fromStdString(recoveryPath());
        if (!QTest::qWaitFor([&] { return QFile::exists(recovery); }, 20000)) return 5;
        std::printf("saved\n");
        std::fflush(stdout);
    }
    while (shell().window) QTest::qWait(50);
    return 0;
}
