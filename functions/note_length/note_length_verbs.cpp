/*
 * Turns op= and ticks= into a changeNoteLength call on the call's track and range. Arguments are
 * checked before the track, so a usage error takes precedence over an empty track.
 */
#include "functions/note_length/note_length_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/note_length/note_length.h"
#include "functions/track_function/apply_call.h"

int lengthVerb(ApplyCall& a) {
    constexpr std::pair<const char*, NoteLengthOperation> kOperations[] = {
        {"min", NoteLengthOperation::minimum}, {"max", NoteLengthOperation::maximum}, {"add", NoteLengthOperation::add},
        {"sub", NoteLengthOperation::sub},     {"fixed", NoteLengthOperation::fixed}};
    std::optional<NoteLengthOperation> operation;
    if (const std::string* op = a.value("op"))
        for (const auto& [name, o] : kOperations)
            if (*op == name) operation = o;
    const std::optional<int> ticks = ticksOf(a, 0);
    // Prints the usage to stderr and returns 2, which the comma operator supplies as the value.
    if (!operation || !ticks) return std::fprintf(stderr, "length takes op=min|max|add|sub|fixed ticks=N\n"), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    const TickRange range = rangeOf(a);
    changeNoteLength(a.state, *operation, uint32_t(*ticks), range.from, range.to, a.pattern, a.track);
    return 0;
}
