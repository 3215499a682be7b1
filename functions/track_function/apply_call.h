#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/sequencer_state.h"
#include "functions/track_function/apply_arguments.h"
#include "functions/track_function/tick_range.h"
#include "song/song_structure.h"

struct SongProgramValues;

// What a function's `apply` verb of tavelo-cli works on: the song, the current pattern and
// track, the parameters given.
struct ApplyCall {
    ApplyCall(SequencerState& s, const SongProgramValues& v, int p, int t)
        : state(s), values(v), pattern(p), track(t) {}
    SequencerState& state;
    const SongProgramValues& values;
    int pattern;
    int track;
    std::vector<std::pair<std::string, std::string>> parameters;
    int32_t left = 0;  // from= alone runs to the song's end, to= alone from its start
    int32_t right = int32_t(kLastTick);
    bool hasFrom = false;
    bool hasTo = false;
    bool betweenLocators = false;
    std::optional<TrackArgument> destination;
    std::string error;  // a parameter that could not be read

    const std::string* value(const char* name) const {
        for (const auto& [n, v] : parameters)
            if (n == name) return &v;
        return nullptr;
    }
    bool has(const char* name) const { return value(name) != nullptr; }
    TrackSlot& slot() { return trackSlot(state, pattern, track); }
    void fail(const std::string& text) {
        if (error.empty()) error = text;
    }
};

// What to= names besides the right locator.
enum class Destination { none, track, pattern, patternAndLocators };
// Whether the function works between the function locators: not at all (the whole track or
// pattern), when from= or to= is given, or only so.
enum class Locators { none, optional, required };

// One `apply` verb: its name, what it runs, its parameters and its help.
struct ApplyVerb {
    const char* name;
    int (*run)(ApplyCall& call);  // the exit status: 0 done, 1 refused, 2 wrong arguments
    Destination destination;
    Locators locators;
    const char* names;       // the parameters and flags it takes besides from= and to=
    const char* parameters;  // for the help
    const char* dialog;      // the window's dialog or command it matches
    const char* help;        // what it does, its defaults
    int helpPlace;           // the help lists the verbs by this
};

// A refusal: the program's message on stderr, status 1.
int refuse(const char* message);
// A question the window would ask, not answered on the command line: the flag answers it.
int unanswered(const char* question, const char* flag);
// The program's message on stderr.
void printMessage(const std::string& text);
// Wrong arguments: the text on stderr, status 2.
int wrongArguments(const std::string& text);
// The whole track, or between the locators (checked in order before any function runs).
TickRange rangeOf(const ApplyCall& call);
// ticks=N from low on, if given and valid.
std::optional<int> ticksOf(const ApplyCall& call, int low);
