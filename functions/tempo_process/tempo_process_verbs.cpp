/*
 * The scale-tempo and ramp-tempo verbs: each parses its values, prints the accepted ranges to
 * stderr and returns 2 when any value is missing or out of range, and otherwise applies the change
 * and returns 0.
 */
#include "functions/tempo_process/tempo_process_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "functions/tempo_process/tempo_process.h"
#include "functions/track_function/apply_call.h"

int scaleTempoVerb(ApplyCall& a) {
    const PercentLimits limits = tempoPercentLimits(a.state);
    const std::string* text = a.value("percent");
    // As in the dialog, the accepted range follows the current tempos, so it differs from one
    // tempo track to another.
    const std::optional<int> percent = text ? parseNumberArgument(*text, limits.decrease, limits.increase) : std::nullopt;
    if (!percent)
        return std::fprintf(stderr, "scale-tempo takes percent=%d..%d for this tempo track\n", limits.decrease,
                            limits.increase),
               2;
    scaleTempos(a.state, *percent);
    return 0;
}

int rampTempoVerb(ApplyCall& a) {
    std::optional<int> tempos[2];
    const char* names[2] = {"start", "end"};
    for (int i = 0; i < 2; ++i)
        if (const std::string* text = a.value(names[i])) tempos[i] = parseNumberArgument(*text, kSlowestTempo, kFastestTempo);
    if (!tempos[0] || !tempos[1])
        return std::fprintf(stderr, "ramp-tempo takes from=POS to=POS start=25..250 end=25..250\n"), 2;
    // The ramp runs between the call's locators; a left locator not before the right one makes
    // rampTempos change nothing.
    rampTempos(a.state, {*tempos[0], uint32_t(a.left), *tempos[1], uint32_t(a.right)});
    return 0;
}
