#pragma once
#include "functions/track_function/apply_call.h"
#include "functions/track_function/function_item.h"

// The `apply` verbs of tavelo-cli.
int scaleTempoVerb(ApplyCall& call);
int rampTempoVerb(ApplyCall& call);

// Scaling and ramping the tempo track (the tempo editor's "Process..." dialog): the verbs only.
struct TempoProcessFunction {
    static constexpr std::span<const FunctionItem> items{};
    static constexpr ApplyVerb verbs[] = {
        {"scale-tempo", &scaleTempoVerb, Destination::none, Locators::none, " percent ", "percent=N",
         "Tempo Track Editor: scale", "changes every tempo of the tempo track by N percent", 200},
        {"ramp-tempo", &rampTempoVerb, Destination::none, Locators::required, " start end ", "start=BPM end=BPM",
         "Tempo Track Editor: ramp", "tempos from start to end between the locators", 210},
    };
};
