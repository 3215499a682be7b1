#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"
#include "functions/track_function/sub_menus.h"

// The `apply` verbs of tavelo-cli.
int mirrorVerb(ApplyCall& call);

// Mirror Pitches: what the menus, keys, greying, dispatch and tavelo-cli read.
struct MirrorPitchesFunction {
    static constexpr FunctionItem items[] = {
        {kMirrorPitchesCommand, "&Mirror Pitches...\tShift+V", FunctionMenu::functions, kTwelveToneTechnics, true,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"mirror", &mirrorVerb, Destination::none, Locators::none, " note exclude ", "note=N [exclude=CH]",
         "Mirror Pitches", "mirrors every note's pitch around note N [no channel excluded]", 180},
    };
};
