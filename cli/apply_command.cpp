/*
 * Runs `tavelo-cli apply`. Options may stand anywhere; the first three plain words are IN, OUT and
 * the function, and later words are its parameters. IN is loaded into a pool sized for it, the
 * parameters are checked against the chosen verb into an ApplyCall, and the verb's run function
 * changes the song before OUT is written. Parameters are read only after loading, because
 * positions are counted in the song's signatures. Argument errors exit with 2, refusals with 1,
 * and a failing function with its own status.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/sized_song.h"
#include "cli/song_loading.h"
#include "functions/track_function/apply_call.h"
#include "functions/track_function/tick_range.h"
#include "functions/track_functions.h"
#include "song/song_structure.h"

namespace {

constexpr const char* kUsage =
    "usage: tavelo-cli apply IN OUT [--pattern P] [--track T] [--memory N] FUNCTION [NAME=VALUE|FLAG ...]\n";

constexpr const char* kApplyHelp =
    "IN and OUT are song (.SNG) or MIDI files. Options may stand anywhere: --pattern 1..17 and\n"
    "--track 1..24 name the current pattern and track [1 and 1]; --memory N sets the event pool\n"
    "(N thousand events; by default it fits IN with room for the function).\n"
    "OUT holds everything IN held, changed only by the function. A MIDI OUT holds every track with\n"
    "data of patterns 1 to 17, one track chunk each in pattern and track order after a conductor\n"
    "chunk; read back, they fill the tracks from pattern 1 track 1 on, 24 to a pattern. A song a\n"
    "MIDI file cannot hold (more than 65 tracks, a track's mute, transpose, loop, delay, velocity,\n"
    "compression, quantize or port B) is refused: write a .SNG.\n"
    "Locators: the functions marked [from= to=] work between the function locators from=POS and\n"
    "to=POS when one is given (from= alone: to the song's end; to= alone: from its start), and\n"
    "the left must lie before the right; those marked from= to= need them; the others work on\n"
    "the whole track or pattern and refuse them.\n"
    "POS is BAR:BEAT:UNIT:TICK as dump shows it (units of 48 ticks, units and ticks from 1) or\n"
    "BAR[:BEAT[:TICK]] (the tick from 0, 192 to a quarter); a part out of its range is an error.\n"
    "Where to= also names a pattern, write a bar alone as BAR:1.\n"
    "Notes are numbers 0..127 or names (C4 = 60, C#4, C-1 .. G9); channels count from 1;\n"
    "lengths and amounts are ticks. Event types: all chan noteoff note ppress control program\n"
    "cpress pitchwheel text sysex; delete and keep take all but noteoff, transform all to pitchwheel.\n"
    "A question the window asks is answered only by its flag (merge, overlap); without it the\n"
    "run stops with the question. Questions that only confirm the function (\"Check track?\",\n"
    "\"Check note overlap?\") are answered by running it.\n"
    "Exit status: 0 done; 1 refused or failed (the program's message, no OUT written);\n"
    "2 wrong arguments.\n";

void functionHelp(const ApplyVerb& f) {
    const char* locators = f.locators == Locators::required ? "from=POS to=POS "
                           : f.locators == Locators::optional ? "[from= to=] "
                                                              : "";
    // The name is padded to 24 columns with at least one space, then the locator marker and
    // parameters follow. For example, an 8-letter name gets 16 spaces.
    std::string line = std::string("  ") + f.name + std::string(std::max<size_t>(1, 24 - std::strlen(f.name)), ' ') +
                       locators + f.parameters;
    while (line.back() == ' ') line.pop_back();
    // The dialog and every line of the help text are indented 26 columns. Each newline in f.help
    // is followed by a fresh indent.
    std::printf("%s\n                          %s: ", line.c_str(), f.dialog);
    for (const char* c = f.help; *c; ++c) {
        std::putchar(*c);
        if (*c == '\n') std::printf("                          ");
    }
    std::printf("\n");
}

// Every function's verbs, in the help's order.
std::vector<const ApplyVerb*> verbsInHelpOrder() {
    std::vector<const ApplyVerb*> verbs;
    for (std::span<const ApplyVerb> function : TrackFunctions::verbs)
        for (const ApplyVerb& verb : function) verbs.push_back(&verb);
    // Stable, so verbs with an equal helpPlace keep their order in TrackFunctions::verbs.
    std::ranges::stable_sort(verbs, {}, &ApplyVerb::helpPlace);
    return verbs;
}

int help(const ApplyVerb* only) {
    std::printf("%s", kUsage);
    // With a named function, only that function's entry is printed after the usage.
    if (only) return functionHelp(*only), 0;
    std::printf("%s\nFunctions (the window's dialog or command; defaults in brackets):\n", kApplyHelp);
    for (const ApplyVerb* f : verbsInHelpOrder()) functionHelp(*f);
    return 0;
}

// Whether to=VALUE names the destination rather than the right locator.
bool namesDestination(Destination destination, const std::string& value) {
    // Decides how to= is read. Track destinations need a dot (P.T), and pattern destinations
    // always take it. With patternAndLocators, a value without a colon is a pattern, which is why
    // a bar alone must be written BAR:1.
    switch (destination) {
        case Destination::none: return false;
        case Destination::track: return value.find('.') != std::string::npos;
        case Destination::pattern: return true;
        case Destination::patternAndLocators: return value.find(':') == std::string::npos;
    }
    return false;
}

// Splits NAME=VALUE arguments and flags; from= and to= are read as locators or the destination.
bool readParameters(ApplyCall& a, const ApplyVerb& function, const std::vector<const char*>& arguments) {
    for (const char* argument : arguments) {
        const std::string_view text = argument;
        // A flag has no '=', so its name is the whole text and its value is empty.
        const size_t equals = text.find('=');
        const std::string name(text.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? "" : text.substr(equals + 1));
        // Checked before the locator branch, so a to= that names a destination never reaches
        // position parsing.
        if (name == "to" && namesDestination(function.destination, value)) {
            const bool withTrack = function.destination == Destination::track;
            a.destination = parseTrackArgument(value, withTrack);
            if (!a.destination)
                return std::fprintf(stderr, "to=%s names no %s\n", value.c_str(), withTrack ? "track P.T" : "pattern"), false;
        } else if (name == "from" || name == "to") {
            if (function.locators == Locators::none)
                return std::fprintf(stderr, "%s works on the whole %s: it takes no from= or to=\n", function.name,
                                    function.destination == Destination::pattern ? "pattern" : "track"),
                       false;
            // Refers to hasFrom or hasTo, so a second from= or to= is refused.
            bool& given = name == "from" ? a.hasFrom : a.hasTo;
            const std::optional<uint32_t> t = parsePositionArgument(a.state, value);
            if (given || !t)
                return std::fprintf(stderr, "%s=%s is no position BAR:BEAT:UNIT:TICK or BAR[:BEAT[:TICK]] (or given twice)\n",
                                    name.c_str(), value.c_str()),
                       false;
            (name == "from" ? a.left : a.right) = int32_t(*t);
            given = true;
        } else if (std::strstr(function.names, (" " + name + " ").c_str())) {
            if (a.has(name.c_str())) return std::fprintf(stderr, "%s= is given twice\n", name.c_str()), false;
            a.parameters.emplace_back(name, value);
        } else {
            return std::fprintf(stderr, "%s takes no %s\n", function.name, name.c_str()), false;
        }
    }
    // Set when either side is given. The side not given keeps the value ApplyCall started with.
    a.betweenLocators = a.hasFrom || a.hasTo;
    // Requires at least one locator to be present.
    if (function.locators == Locators::required && !a.betweenLocators)
        return std::fprintf(stderr, "%s works between the locators: give from=POS and to=POS\n", function.name), false;
    return true;
}

const ApplyVerb* functionNamed(const char* name) {
    for (std::span<const ApplyVerb> function : TrackFunctions::verbs)
        for (const ApplyVerb& verb : function)
            if (std::strcmp(name, verb.name) == 0) return &verb;
    return nullptr;
}

bool helpOption(const char* argument) { return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0; }

}  // namespace

int applyCommand(int argc, char** argv) {
    std::vector<const char*> positional;
    std::vector<const char*> parameters;
    int pattern = 1;
    int track = 1;
    PoolChoice pool{std::nullopt, 2};  // room for the input and as much again
    bool wantsHelp = false;
    // Consumes option values by advancing i. An option given as the last argument gets no value
    // and is refused.
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (helpOption(argv[i])) {
            wantsHelp = true;
        } else if (argument == "--pattern" || argument == "--track") {
            const bool isPattern = argument == "--pattern";
            const std::optional<int> n =
                i + 1 < argc ? parseNumberArgument(argv[i + 1], 1, isPattern ? kParallelPattern + 1 : kTracksPerPattern)
                             : std::nullopt;
            if (!n) return std::fprintf(stderr, "%s takes a number from 1 to %d\n", argv[i], isPattern ? 17 : 24), 2;
            (isPattern ? pattern : track) = *n;
            ++i;
        } else if (argument == "--memory") {
            pool.segments = i + 1 < argc ? memoryArgument(argv[i + 1]) : std::nullopt;
            if (!pool.segments) return std::fprintf(stderr, "--memory takes a number of thousands of events\n"), 2;
            ++i;
        } else if (argument.starts_with("--")) {
            return std::fprintf(stderr, "%sno option %s (tavelo-cli apply --help)\n", kUsage, argv[i]), 2;
        } else if (positional.size() < 3) {
            positional.push_back(argv[i]);
        } else {
            parameters.push_back(argv[i]);
        }
    }
    // For help, the first positional that names a function is enough, so "apply --help NAME" shows
    // just that function even without IN and OUT.
    const ApplyVerb* function = nullptr;
    for (const char* word : positional)
        if (!function) function = functionNamed(word);
    if (wantsHelp) return help(function);
    if (positional.size() < 3) return std::fprintf(stderr, "%s", kUsage), 2;
    function = functionNamed(positional[2]);
    if (!function) return std::fprintf(stderr, "%sno function %s (tavelo-cli apply --help)\n", kUsage, positional[2]), 2;
    const char* out = positional[1];
    // Checked before loading, so a wrong OUT kind fails without reading IN.
    if (outputKind(out) == SongFileKind::other)
        return std::fprintf(stderr, "Can't apply %s to %s: %s\n", positional[0], out, kOutputKinds), 2;

    std::unique_ptr<CliSong> song = loadSizedSong(positional[0], pool);
    if (!song) return 1;
    // The function works on the current pattern and track, counted from 0.
    song->state.currentPattern = int16_t(pattern - 1);
    song->state.currentTrack = int16_t(track - 1);
    ApplyCall apply(song->state, song->values, pattern - 1, track - 1);
    if (!readParameters(apply, *function, parameters)) return 2;
    // Equal locators are refused as well as reversed ones.
    if (apply.betweenLocators && apply.left >= apply.right) return refuse(kLocatorsReversedMessage);
    const int status = function->run(apply);
    if (status != 0) return status;
    // Checked after running, because the function may have changed what the song holds.
    if (outputKind(out) == SongFileKind::midi) {
        const std::string refusal = midiOutputRefusal(song->state);
        if (!refusal.empty()) return refuse(refusal.c_str());
    }
    return writeAnySong(*song, out, kWholeSong) ? 0 : 1;
}
