/*
 * Declares the two segment verbs and the table that lists Copy Track Segment and Copy Pattern
 * Segment for the menus, keys, greying, dispatch and the command line.
 */
#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int copySegmentVerb(ApplyCall& call);
int copyPatternSegmentVerb(ApplyCall& call);

// Copy Track Segment and Copy Pattern Segment: what the menus, keys, greying, dispatch and tavelo-cli read.
struct CopySegmentFunction {
    // The track segment item is greyed in the conductor and mixer editors, the pattern segment
    // item always.
    static constexpr FunctionItem items[] = {
        {kCopyTrackSegmentCommand, "Copy Track &Segment...\tShift+X", FunctionMenu::functions, nullptr, false,
         EditorGreying::conductorOrMixer},
        {kCopyPatternSegmentCommand, "Copy Pattern S&egment...\tShift+H", FunctionMenu::functions, nullptr, false,
         EditorGreying::always},
    };
    static void run(Window* window, int id, ConductorEditor editor);
    // Both verbs require the locators. The pattern verb takes a pattern-and-locators destination
    // and only to=P.
    static constexpr ApplyVerb verbs[] = {
        {"copy-segment", &copySegmentVerb, Destination::track, Locators::required, " at copies replace overlap ",
         "to=P.T at=POS [copies=N] [replace] [overlap]", "Copy Track Segment",
         "the part between the locators to POS of track P.T [copies=1]; overlap answers\n"
         "\"Segment overlaps! Do you want this?\"", 30},
        {"copy-pattern-segment", &copyPatternSegmentVerb, Destination::patternAndLocators, Locators::required,
         " at copies replace overlap ", "to=P at=POS [copies=N] [replace] [overlap]", "Copy Pattern Segment",
         "the same for the 24 tracks of the current pattern into pattern P", 40},
    };
};
