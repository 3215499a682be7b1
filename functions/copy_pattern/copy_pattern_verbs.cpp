/*
 * Runs the copy-pattern verb. Without to=P it prints its usage and returns 2, a refused copy
 * returns through refuse, and a copy that goes ahead makes the destination the current pattern.
 */
#include "functions/copy_pattern/copy_pattern_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "functions/copy_pattern/copy_pattern.h"
#include "functions/track_function/apply_call.h"

int copyPatternVerb(ApplyCall& a) {
    if (!a.destination) return std::fprintf(stderr, "copy-pattern takes to=P\n"), 2;
    const CopyPatternResult result = copyPattern(a.state, a.pattern, a.destination->pattern);
    if (const char* message = copyPatternMessage(result)) return refuse(message);
    a.state.currentPattern = int16_t(a.destination->pattern);
    return 0;
}
