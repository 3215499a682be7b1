#pragma once
// Track commands run from the menu of the real window, each one's dialog driven by the test
// through the modal hook: one family of dialogs, known by its template finder, left with one
// button when the test did not end the dialog itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/command_ids.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/event_list.h"

class DialogCommandFixture : public ProgramWindowFixture {
protected:
    using TemplateFinder = const DialogTemplate* (*)(const char* name);
    // result is the dialog's answer should the closing button leave it open.
    DialogCommandFixture(TemplateFinder family, int closingButton, int result)
        : family(family), closingButton(closingButton), result(result) {}

    // What the test does inside the dialog before it is closed.
    std::function<void(Dialog*)> inDialog;
    std::string dialogShown;
    std::string captionShown;
    int yesNoAnswer = kIdYes;

    void SetUp() override;
    ModalAnswer answer(const ModalRequest& request) override;

    void writeTrack(int pattern, int track, const Events& records) { storeRecords(state(), pattern, track, records); }
    Evs events(int pattern, int track) { return trackEvents(state(), pattern, track); }
    ::testing::AssertionResult consistent() { return poolConsistentBesideUndo(state()); }
    // Replaces the tempo track's chain, the engine held meanwhile.
    static void writeTempos(const Events& records);
    void run(int command);

private:
    TemplateFinder family;
    int closingButton;
    int result;
};
