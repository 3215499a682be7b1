#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int lengthVerb(ApplyCall& call);

// Change Note Length: what the menus, keys, greying, dispatch and tavelo-cli read.
struct NoteLengthFunction {
    static constexpr FunctionItem items[] = {
        {kChangeNoteLengthCommand, "Change Note &Length...\tShift+L", FunctionMenu::extra, nullptr, false,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"length", &lengthVerb, Destination::none, Locators::optional, " op ticks ", "op=min|max|add|sub|fixed ticks=N",
         "Change Note Length", "sets, limits or changes the length of every note", 100},
    };
};
