#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// Freeze Quantize and Freeze Track Parameters: what the menus, keys, greying, dispatch and tavelo-cli read.
struct FreezeTrackFunction {
    static constexpr FunctionItem items[] = {
        {kFreezeQuantizeCommand, "Freeze &Quantize\tF", FunctionMenu::extra, nullptr, false, EditorGreying::conductor},
        {kFreezeParametersCommand, "Freeze &Track Parameters\tShift+F", FunctionMenu::extra, nullptr, false,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr std::span<const ApplyVerb> verbs{};
};
