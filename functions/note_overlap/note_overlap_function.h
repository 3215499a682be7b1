#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int checkOverlapVerb(ApplyCall& call);

// Check Note Overlap: what the menus, keys, greying, dispatch and tavelo-cli read.
struct NoteOverlapFunction {
    static constexpr FunctionItem items[] = {
        {kCheckNoteOverlapCommand, "Check Note &Overlap\tO", FunctionMenu::extra, nullptr, false,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"check-overlap", &checkOverlapVerb, Destination::none, Locators::none, " ", "", "Check Note Overlap",
         "ends every note before the next note of its key begins", 140},
    };
};
