#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int pushVerb(ApplyCall& call);

// Push Track: what the menus, keys, greying, dispatch and tavelo-cli read.
struct PushTrackFunction {
    static constexpr FunctionItem items[] = {
        {kPushTrackCommand, "&Push Track...\tShift+P", FunctionMenu::functions, nullptr, false,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"push", &pushVerb, Destination::none, Locators::none, " ticks ", "ticks=N", "Push Track",
         "moves the whole track N ticks later (negative: earlier)", 110},
    };
};
