/*
 * Declares the delete, keep and transform verbs of the command line and describes all three
 * functions in one struct: the menu items, the dialog entry point `run`, and the verb table. Each
 * ApplyVerb entry ties a verb name to its handler, the argument names it accepts, its usage line
 * and its description. Delete and keep share one argument list and usage line. Transform adds
 * result and process arguments.
 */
#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int deleteVerb(ApplyCall& call);
int keepVerb(ApplyCall& call);
int transformVerb(ApplyCall& call);

// The condition delete and keep share.
constexpr const char* kConditionNames = " type channel data1 data2 shorter longer ";
// The usage line offers shorter and longer as alternatives. conditionOf in the verbs fails a call
// that gives both.
constexpr const char* kConditionParameters = "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [shorter=N|longer=N]";

// Delete, Keep and Transform Events: what the menus, keys, greying, dispatch and tavelo-cli read.
struct DeleteEventsFunction {
    // All three items sit in the functions menu and grey with EditorGreying::conductor. They
    // differ in command id, menu text with its key, and the fifth field.
    static constexpr FunctionItem items[] = {
        {kDeleteEventsCommand, "&Delete Events...\tD", FunctionMenu::functions, nullptr, true,
         EditorGreying::conductor},
        {kKeepEventsCommand, "&Keep Events...\tK", FunctionMenu::functions, nullptr, false, EditorGreying::conductor},
        {kTransformEventsCommand, "&Transform Events...\tH", FunctionMenu::functions, nullptr, false,
         EditorGreying::conductor},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    // Delete and keep share kConditionNames and kConditionParameters. Transform lists its own
    // names, adding the result-* and process* arguments that resultOf and processOf read.
    static constexpr ApplyVerb verbs[] = {
        {"delete", &deleteVerb, Destination::none, Locators::optional, kConditionNames, kConditionParameters, "Delete Events",
         "removes the events that meet the condition [type=note, every channel and value]", 50},
        {"keep", &keepVerb, Destination::none, Locators::optional, kConditionNames, kConditionParameters, "Keep Events",
         "removes every event that does not meet the condition [as delete]", 60},
        {"transform", &transformVerb, Destination::none, Locators::optional,
         " type channel data1 data2 result-type result-channel result-data1 result-data2 process1 process2 ",
         "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [result-type=T|keep]\n"
         "                          [result-channel=N|keep] [result-data1=N|keep|swap] [result-data2=N|keep|swap]\n"
         "                          [process1=+N|-N|%N] [process2=+N|-N|%N]",
         "Transform Events",
         "changes the events that meet the condition, each note once, then checks the track\n"
         "[type=note, every result keep, no process]", 70},
    };
};
