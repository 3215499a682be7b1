/*
 * Declares the tavelo-cli verbs and the function table for Insert and Delete Measures. Both menu
 * items sit in the extra menu with EditorGreying::none. Both verbs require the locators and take
 * scope, tempo and signature options. run receives the item's command id and the conductor editor
 * it came from.
 */
#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int insertMeasuresVerb(ApplyCall& call);
int deleteMeasuresVerb(ApplyCall& call);

// Insert Measures and Delete Measures: what the menus, keys, greying, dispatch and tavelo-cli read.
struct MeasuresFunction {
    static constexpr FunctionItem items[] = {
        {kInsertMeasuresCommand, "&Insert Measures...\tShift+I", FunctionMenu::extra, nullptr, true,
         EditorGreying::none},
        {kDeleteMeasuresCommand, "&Delete Measures...\tShift+D", FunctionMenu::extra, nullptr, false,
         EditorGreying::none},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    // Each verb row gives its name, handler, destination, locator need, option names, usage text,
    // title, help text and a number.
    static constexpr ApplyVerb verbs[] = {
        {"insert-measures", &insertMeasuresVerb, Destination::none, Locators::required, " scope tempo signature ",
         "[scope=all|track] [tempo] [signature]", "Insert Measures",
         "opens a gap between the locators in the pattern's tracks [scope=all]; tempo and signature\n"
         "move those tracks too", 120},
        {"delete-measures", &deleteMeasuresVerb, Destination::none, Locators::required, " scope tempo signature ",
         "[scope=all|track] [tempo] [signature]", "Delete Measures", "cuts the stretch between the locators out [as insert]", 130},
    };
};
