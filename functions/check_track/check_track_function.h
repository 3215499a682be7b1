#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int checkTrackVerb(ApplyCall& call);

// Check Track: what the menus, keys, greying, dispatch and tavelo-cli read.
struct CheckTrackFunction {
    static constexpr FunctionItem items[] = {
        {kCheckTrackCommand, "&Check Track\tX", FunctionMenu::extra, nullptr, false, EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"check-track", &checkTrackVerb, Destination::none, Locators::none, " ", "", "Check Track",
         "pairs every note-on with its note-off again and removes duplicates", 80},
    };
};
