#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"
#include "functions/track_function/sub_menus.h"

// The `apply` verbs of tavelo-cli.
int reverseVerb(ApplyCall& call);

// Reverse Pitches: what the menus, keys, greying, dispatch and tavelo-cli read.
struct ReversePitchesFunction {
    static constexpr FunctionItem items[] = {
        {kReversePitchesCommand, "&Reverse Pitches\tShift+Z", FunctionMenu::functions, kTwelveToneTechnics, false,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"reverse", &reverseVerb, Destination::none, Locators::none, " ", "", "Reverse Pitches",
         "gives the notes their pitches in reverse order", 190},
    };
};
