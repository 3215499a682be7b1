#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int copyPatternVerb(ApplyCall& call);

// Copy Pattern: what the menus, keys, greying, dispatch and tavelo-cli read.
struct CopyPatternFunction {
    static constexpr FunctionItem items[] = {
        {kCopyPatternCommand, "C&opy Pattern...\tShift+Y", FunctionMenu::functions, nullptr, false,
         EditorGreying::always},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"copy-pattern", &copyPatternVerb, Destination::pattern, Locators::none, " ", "to=P", "Copy Pattern",
         "the current pattern onto pattern P", 20},
    };
};
