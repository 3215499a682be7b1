#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int modifyVerb(ApplyCall& call);

// Modify Track: what the menus, keys, greying, dispatch and tavelo-cli read.
struct ModifyTrackFunction {
    static constexpr FunctionItem items[] = {
        {kModifyTrackCommand, "&Modify Track...\tM", FunctionMenu::functions, nullptr, false, EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"modify", &modifyVerb, Destination::none, Locators::optional, " channel transpose velocity compress quantize ",
         "[channel=N] [transpose=N] [velocity=N] [compress=N] [quantize=Q|no]", "Modify Track",
         "writes the rows given into the events [every row off]", 90},
    };
};
