#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int remixNoteVerb(ApplyCall& call);
int remixChannelVerb(ApplyCall& call);

// Remix Track by note number or by channel: what the menus, keys, greying, dispatch and tavelo-cli read.
struct RemixFunction {
    static constexpr FunctionItem items[] = {
        {kRemixByNoteCommand, "By &Note Number \tR", FunctionMenu::extra, "&Remix Track", false, EditorGreying::always},
        {kRemixByChannelCommand, "By &Channel \tShift+R", FunctionMenu::extra, "&Remix Track", false,
         EditorGreying::always},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    static constexpr ApplyVerb verbs[] = {
        {"remix-note", &remixNoteVerb, Destination::none, Locators::none, " ", "", "Remix By Note Number",
         "spreads the current track over empty tracks, one a note number", 160},
        {"remix-channel", &remixChannelVerb, Destination::none, Locators::none, " ", "", "Remix By Channel",
         "spreads the current track over empty tracks, one a channel", 170},
    };
};
