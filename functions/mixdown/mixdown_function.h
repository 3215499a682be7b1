#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int mixdownVerb(ApplyCall& call);

// Mixdown 24 Tracks: what the menus, keys, greying, dispatch and tavelo-cli read.
struct MixdownFunction {
    static constexpr FunctionItem items[] = {
        {kMixdownCommand, "&Mixdown 24 Tracks \tShift+M", FunctionMenu::extra, nullptr, true, EditorGreying::always},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"mixdown", &mixdownVerb, Destination::none, Locators::none, " ", "", "Mixdown 24 Tracks",
         "merges the current pattern's tracks into its lowest track with data", 150},
    };
};
