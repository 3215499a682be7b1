/*
 * Declares copy-track and the table that gives Copy Track its menu item, its key and the
 * copy-track verb.
 */
#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int copyTrackVerb(ApplyCall& call);

// Copy Track: what the menus, keys, greying, dispatch and tavelo-cli read.
struct CopyTrackFunction {
    static constexpr FunctionItem items[] = {
        {kCopyTrackCommand, "&Copy Track...\tShift+C", FunctionMenu::functions, nullptr, false, EditorGreying::always},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    // The locators are optional. Without a mode the verb picks part between the locators and whole
    // otherwise, and it merges onto data only with merge.
    static constexpr ApplyVerb verbs[] = {
        {"copy-track", &copyTrackVerb, Destination::track, Locators::optional, " mode merge ",
         "to=P.T [mode=whole|part|extract] [merge]", "Copy Track",
         "the current track onto track T of pattern P [mode=whole; part with\n"
         "locators]; onto a track with data only with merge, which empties the source\n"
         "as the window's merge does", 10},
    };
};
