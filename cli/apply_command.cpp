#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/apply_arguments.h"
#include "cli/commands.h"
#include "cli/song_loading.h"
#include "files/pattern_track_files.h"
#include "functions/check_track/check_track.h"
#include "functions/copy_pattern/copy_pattern.h"
#include "functions/copy_segment/copy_segment.h"
#include "functions/delete_events/delete_events.h"
#include "functions/measures/measures.h"
#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/mixdown/mixdown.h"
#include "functions/modify_track/modify_track.h"
#include "functions/note_length/note_length.h"
#include "functions/note_overlap/note_overlap.h"
#include "functions/push_track/push_track.h"
#include "functions/remix/remix.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "functions/tempo_process/tempo_process.h"
#include "functions/track_function/tick_range.h"
#include "functions/track_copy/track_copy.h"
#include "program/function_locators.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/quantize.h"

namespace {

constexpr const char* kUsage =
    "usage: tavelo-cli apply IN OUT [--pattern P] [--track T] FUNCTION [NAME=VALUE ...]\n";

// What a function works on: the song, the current pattern and track, the parameters given.
struct Apply {
    Apply(CliSong& s, int p, int t) : song(s), pattern(p), track(t) {}
    CliSong& song;
    int pattern;
    int track;
    std::vector<std::pair<std::string, std::string>> parameters;
    int32_t left = functionLocators.left;
    int32_t right = functionLocators.right;
    bool betweenLocators = false;
    std::optional<TrackArgument> destination;
    std::string error;  // a parameter that could not be read

    const std::string* value(const char* name) const {
        for (const auto& [n, v] : parameters)
            if (n == name) return &v;
        return nullptr;
    }
    bool has(const char* name) const { return value(name) != nullptr; }
    TrackSlot& slot() { return trackSlot(song.state, pattern, track); }
    void fail(const std::string& text) {
        if (error.empty()) error = text;
    }
};

// A refusal: the program's message on stderr, status 1.
int refuse(const char* message) {
    printMessage(message);
    return 1;
}

void range(Apply& a, const char* name, int low, int high, int& from, int& to, int shownBase = 0) {
    const std::string* text = a.value(name);
    if (!text) return;
    const std::optional<RangeArgument> r = parseRangeArgument(*text, low + shownBase, high + shownBase);
    if (!r) return a.fail(std::string(name) + "= takes a range A-B");
    from = r->from - shownBase;
    to = r->to - shownBase;
}

EventCondition conditionOf(Apply& a) {
    EventCondition c;
    c.type = kTypeNote;
    if (const std::string* type = a.value("type")) {
        const std::optional<int> index = parseEventType(*type);
        if (!index) a.fail("type= takes an event type");
        else c.type = *index;
    }
    range(a, "channel", 0, 15, c.channelFrom, c.channelTo, 1);
    range(a, "data1", 0, 127, c.data1From, c.data1To);
    range(a, "data2", 0, 127, c.data2From, c.data2To);
    for (const char* name : {"shorter", "longer"}) {
        const std::string* text = a.value(name);
        if (!text) continue;
        const std::optional<int> ticks = parseNumberArgument(*text, 0, int(kLastTick));
        if (!ticks) a.fail(std::string(name) + "= takes ticks");
        c.length = std::strcmp(name, "shorter") == 0 ? LengthCondition::shorterThan : LengthCondition::longerThan;
        c.lengthTicks = uint32_t(ticks.value_or(0));
    }
    return c;
}

// A result byte or channel: a number, keep, or swap.
int resultValue(Apply& a, const char* name, int low, int high, bool swapAllowed, int shownBase = 0) {
    const std::string* text = a.value(name);
    if (!text || *text == "keep") return kKeepValue;
    if (swapAllowed && *text == "swap") return kSwapValue;
    const std::optional<int> value = parseNumberArgument(*text, low + shownBase, high + shownBase);
    if (!value) a.fail(std::string(name) + "= takes a number, keep" + (swapAllowed ? " or swap" : ""));
    return value.value_or(kKeepValue + shownBase) - shownBase;
}

void processOf(Apply& a, const char* name, char& op, int& amount) {
    const std::string* text = a.value(name);
    if (!text) return;
    const bool withOperator = !text->empty() && std::strchr("+-%", (*text)[0]) != nullptr;
    const std::optional<int> value =
        withOperator ? parseNumberArgument(text->substr(1), 0, kMaxProcessValue) : std::nullopt;
    if (!value) return a.fail(std::string(name) + "= takes +N, -N or %N");
    op = (*text)[0];
    amount = *value;
}

TransformResult resultOf(Apply& a) {
    TransformResult r;
    r.type = kTypeAllChanEvents;  // the status type kept unless asked
    const std::string* type = a.value("result-type");
    if (type && *type != "keep") {
        const std::optional<int> index = parseEventType(*type);
        if (!index || *index < kTypeNoteOff || *index > kLastTransformType)
            a.fail("result-type= takes keep, noteoff, note ... pitchwheel");
        else
            r.type = *index;
    }
    r.channel = resultValue(a, "result-channel", 0, 15, false, 1);
    r.data1 = resultValue(a, "result-data1", 0, 127, true);
    r.data2 = resultValue(a, "result-data2", 0, 127, true);
    processOf(a, "process1", r.operator1, r.value1);
    processOf(a, "process2", r.operator2, r.value2);
    return r;
}

// The range of a function with from= and to=: none when the right locator lies before the left.
std::optional<TickRange> rangeOf(const Apply& a) { return locatorRange(a.betweenLocators, a.left, a.right); }

int eventFunction(Apply& a, EventFunction function) {
    const EventCondition condition = conditionOf(a);
    const TransformResult result = resultOf(a);
    if (!a.error.empty()) return std::fprintf(stderr, "%s\n", a.error.c_str()), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    SequencerState& state = a.song.state;
    if (const char* refusal = eventFunctionRefusal(state, a.pattern, a.track)) return refuse(refusal);
    const std::optional<TickRange> range = rangeOf(a);
    if (!range) return 0;
    if (function == EventFunction::transform) {
        transform(state, condition, result, range->from, range->to, a.pattern, a.track);
        checkTrack(state, a.pattern, a.track);
        return 0;
    }
    const bool keep = function == EventFunction::keep;
    if (!deleteOrKeep(state, condition, keep, range->from, range->to, a.pattern, a.track))
        return refuse(kNotEnoughMemoryText);
    return 0;
}

int deleteEvents(Apply& a) { return eventFunction(a, EventFunction::remove); }
int keepEvents(Apply& a) { return eventFunction(a, EventFunction::keep); }
int transformEvents(Apply& a) { return eventFunction(a, EventFunction::transform); }

int checkTrackFunction(Apply& a) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    checkTrack(a.song.state, a.pattern, a.track);
    return 0;
}

// A number parameter that switches its row on when given.
void modifyRow(Apply& a, const char* name, int low, int high, int& value, bool& on, int shownBase = 0) {
    const std::string* text = a.value(name);
    if (!text) return;
    const std::optional<int> n = parseNumberArgument(*text, low + shownBase, high + shownBase);
    if (!n) return a.fail(std::string(name) + "= takes a number from " + std::to_string(low + shownBase) + " to " +
                          std::to_string(high + shownBase));
    value = *n - shownBase;
    on = true;
}

int modifyFunction(Apply& a) {
    ModifyTrackSettings s;
    modifyRow(a, "channel", 0, 15, s.channel, s.channelOn, 1);
    modifyRow(a, "transpose", -kMaxTranspose, kMaxTranspose, s.transpose, s.transposeOn);
    modifyRow(a, "velocity", kMinVelocity, 127, s.velocity, s.velocityOn);
    modifyRow(a, "compress", 0, kMaxCompress, s.compress, s.compressOn);
    if (const std::string* q = a.value("quantize")) {
        const std::optional<int> value =
            *q == "no" ? std::optional<int>(kNoQuantize) : parseNumberArgument(*q, kMinQuantize, kMaxQuantize);
        if (!value || (*value != kNoQuantize && !isQuantizeValue(*value))) a.fail("quantize= takes no, 4, 6, 8, 12, 16, 24, 32 or 48");
        s.quantize = value.value_or(kNoQuantize);
        s.quantizeOn = true;
    }
    if (!a.error.empty()) return std::fprintf(stderr, "%s\n", a.error.c_str()), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    const std::optional<TickRange> range = rangeOf(a);
    if (!range) return 0;
    const SongProgramValues& v = a.song.values;
    const QuantizeSettings quantize{QuantizeMethod::tight, v.quantizeStrength, v.swingFactor};
    modifyTrack(a.song.state, s, quantize, range->from, range->to, a.pattern, a.track);
    return 0;
}

std::optional<int> ticksOf(Apply& a, int low) {
    const std::string* text = a.value("ticks");
    return text ? parseNumberArgument(*text, low, int(kLastTick)) : std::nullopt;
}

int lengthFunction(Apply& a) {
    constexpr std::pair<const char*, NoteLengthOperation> kOperations[] = {
        {"min", NoteLengthOperation::minimum}, {"max", NoteLengthOperation::maximum}, {"add", NoteLengthOperation::add},
        {"sub", NoteLengthOperation::sub},     {"fixed", NoteLengthOperation::fixed}};
    std::optional<NoteLengthOperation> operation;
    if (const std::string* op = a.value("op"))
        for (const auto& [name, o] : kOperations)
            if (*op == name) operation = o;
    const std::optional<int> ticks = ticksOf(a, 0);
    if (!operation || !ticks) return std::fprintf(stderr, "length takes op=min|max|add|sub|fixed ticks=N\n"), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    const std::optional<TickRange> range = rangeOf(a);
    if (!range) return 0;
    changeNoteLength(a.song.state, *operation, uint32_t(*ticks), range->from, range->to, a.pattern, a.track);
    return 0;
}

int pushFunction(Apply& a) {
    const std::optional<int> ticks = ticksOf(a, -int(kLastTick));
    if (!ticks) return std::fprintf(stderr, "push takes ticks=N (negative: backward)\n"), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    pushTrack(a.song.state, *ticks, a.pattern, a.track);
    return 0;
}

// The program's message for a result; false when the change was refused.
bool reported(MeasuresResult result) {
    if (const char* message = measuresMessage(result)) printMessage(message);
    return !measuresRefused(result);
}

int measuresFunction(Apply& a, bool remove) {
    const std::string* scope = a.value("scope");
    const bool valid = !scope || *scope == "all" || *scope == "track";
    if (!a.betweenLocators || !valid)
        return std::fprintf(stderr, "%s-measures takes from=POS to=POS [scope=all|track] [tempo] [signature]\n",
                            remove ? "delete" : "insert"),
               2;
    const bool currentTrack = scope && *scope == "track";
    if (currentTrack && !a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    if (a.right < a.left) return refuse(kLocatorsReversedMessage);
    SequencerState& state = a.song.state;
    const uint32_t from = uint32_t(a.left);
    const uint32_t to = uint32_t(a.right);
    if (!reported(trackMeasures(state, from, to, remove, a.pattern, currentTrack ? a.track : kAllMidiTracks))) return 1;
    if (a.has("tempo") && !reported(tempoMeasures(state, from, to, remove))) return 1;
    if (a.has("signature") && !reported(signatureMeasures(state, from, to, remove))) return 1;
    return 0;
}

int insertMeasuresFunction(Apply& a) { return measuresFunction(a, false); }
int deleteMeasuresFunction(Apply& a) { return measuresFunction(a, true); }

int checkOverlapFunction(Apply& a) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    checkNoteOverlap(a.song.state, a.pattern, a.track);
    return 0;
}

std::optional<CopyMode> modeOf(Apply& a) {
    const std::string* text = a.value("mode");
    if (!text) return a.betweenLocators ? CopyMode::part : CopyMode::whole;
    if (*text == "whole") return CopyMode::whole;
    if (*text == "part") return CopyMode::part;
    if (*text == "extract") return CopyMode::extract;
    return std::nullopt;
}

int copyTrackFunction(Apply& a) {
    const std::optional<CopyMode> mode = modeOf(a);
    if (!a.destination || !mode) return std::fprintf(stderr, "copy-track takes to=P.T [mode=whole|part|extract]\n"), 2;
    SequencerState& state = a.song.state;
    const TrackRef source{a.pattern, a.track};
    const TrackRef destination{a.destination->pattern, a.destination->track};
    if (const char* refusal = copyTrackRefusal(state, source, destination)) return refuse(refusal);
    const PartCopy part{source, destination, a.left, a.right, *mode};
    const bool whole = *mode == CopyMode::whole;
    bool done = false;
    if (trackSlot(state, destination.pattern, destination.track).hasData)
        done = whole ? mergeTracks(state, source, destination, true) : mergeCopiedPart(state, part, true);
    else
        done = whole ? copyWholeTrack(state, source, destination) : copyPart(state, part);
    if (!done) return refuse(kNotEnoughMemoryText);
    state.currentPattern = int16_t(destination.pattern);
    state.currentTrack = int16_t(destination.track);
    return 0;
}

int copyPatternFunction(Apply& a) {
    if (!a.destination) return std::fprintf(stderr, "copy-pattern takes to=P\n"), 2;
    const CopyPatternResult result = copyPattern(a.song.state, a.pattern, a.destination->pattern);
    if (const char* message = copyPatternMessage(result)) return refuse(message);
    a.song.state.currentPattern = int16_t(a.destination->pattern);
    return 0;
}

int segmentFunction(Apply& a, bool wholePattern) {
    std::optional<uint32_t> at;
    if (const std::string* text = a.value("at")) at = parsePositionArgument(a.song.state, *text);
    std::optional<int> copies = 1;
    if (const std::string* text = a.value("copies")) copies = parseNumberArgument(*text, 1, 99);
    if (!a.destination || !at || !copies)
        return std::fprintf(stderr, "%s takes to=%s at=POS [copies=N] [replace]\n",
                            wholePattern ? "copy-pattern-segment" : "copy-segment", wholePattern ? "P" : "P.T"),
               2;
    SequencerState& state = a.song.state;
    SegmentCopy segment{{a.pattern, a.track}, {a.destination->pattern, a.destination->track}, a.left, a.right,
                        int32_t(*at), *copies, a.has("replace")};
    if (const char* refusal = copySegmentRefusal(state, segment, wholePattern)) return refuse(refusal);
    if (!wholePattern) {
        if (!copySegment(state, segment)) return refuse(kNotEnoughMemoryText);
    } else {
        for (int t = 0; t < kTracksPerPattern; ++t) {
            segment.source.track = segment.destination.track = t;
            if (!copySegment(state, segment)) return refuse(kNotEnoughMemoryText);
        }
    }
    state.currentPattern = int16_t(segment.destination.pattern);
    if (!wholePattern) state.currentTrack = int16_t(segment.destination.track);
    return 0;
}

int copySegmentFunction(Apply& a) { return segmentFunction(a, false); }
int copyPatternSegmentFunction(Apply& a) { return segmentFunction(a, true); }

int mixdownFunction(Apply& a) {
    const MixdownResult result = mixdown(a.song.state, a.pattern);
    if (result.outOfMemory) return refuse(kNotEnoughMemoryText);
    if (result.merges > 0) a.song.state.currentTrack = int16_t(result.track);
    return 0;
}

// The program's warnings go to stderr too; only want of memory is a refusal.
int remixFunction(Apply& a, bool byNote) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    SequencerState& state = a.song.state;
    const RemixOutcome outcome = byNote ? remixByNote(state, a.pattern, a.track) : remixByChannel(state, a.pattern, a.track);
    if (outcome == RemixOutcome::notEnoughMemory) return refuse(kNotEnoughMemoryText);
    if (const char* message = remixMessage(outcome, byNote)) printMessage(message);
    return 0;
}

int remixNoteFunction(Apply& a) { return remixFunction(a, true); }
int remixChannelFunction(Apply& a) { return remixFunction(a, false); }

int mirrorFunction(Apply& a) {
    const std::string* note = a.value("note");
    const std::optional<int> mirrorNote = note ? parseNumberArgument(*note, 0, 127) : std::nullopt;
    std::optional<int> excluded = 10;
    if (const std::string* text = a.value("exclude")) excluded = parseNumberArgument(*text, 1, 16);
    if (!mirrorNote || !excluded) return std::fprintf(stderr, "mirror takes note=0..127 [exclude=1..16]\n"), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    mirrorPitches(a.song.state, a.pattern, a.track, {*mirrorNote, a.has("exclude"), *excluded - 1});
    return 0;
}

int reverseFunction(Apply& a) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    reversePitches(a.song.state, a.pattern, a.track);
    return 0;
}

int scaleTempoFunction(Apply& a) {
    const PercentLimits limits = tempoPercentLimits(a.song.state);
    const std::string* text = a.value("percent");
    const std::optional<int> percent = text ? parseNumberArgument(*text, limits.decrease, limits.increase) : std::nullopt;
    if (!percent)
        return std::fprintf(stderr, "scale-tempo takes percent=%d..%d for this tempo track\n", limits.decrease,
                            limits.increase),
               2;
    scaleTempos(a.song.state, *percent);
    return 0;
}

int rampTempoFunction(Apply& a) {
    std::optional<int> tempos[2];
    const char* names[2] = {"start", "end"};
    for (int i = 0; i < 2; ++i)
        if (const std::string* text = a.value(names[i])) tempos[i] = parseNumberArgument(*text, kSlowestTempo, kFastestTempo);
    if (!a.betweenLocators || !tempos[0] || !tempos[1])
        return std::fprintf(stderr, "ramp-tempo takes from=POS to=POS start=25..250 end=25..250\n"), 2;
    rampTempos(a.song.state, {*tempos[0], uint32_t(a.left), *tempos[1], uint32_t(a.right)});
    return 0;
}

enum class Destination { none, track, pattern, patternAndLocators };

struct ApplyFunction {
    const char* name;
    int (*run)(Apply& a);
    Destination destination;  // what to= names besides the right locator
    const char* names;         // the parameters it takes besides from= and to=
    const char* help;
};

const ApplyFunction kFunctions[] = {
    {"copy-track", copyTrackFunction, Destination::track, " mode ", "to=P.T [mode=whole|part|extract]"},
    {"copy-pattern", copyPatternFunction, Destination::pattern, " ", "to=P"},
    {"copy-segment", copySegmentFunction, Destination::track, " at copies replace ", "to=P.T at=POS [copies=N] [replace]"},
    {"copy-pattern-segment", copyPatternSegmentFunction, Destination::patternAndLocators, " at copies replace ",
     "to=P at=POS [copies=N] [replace]"},
    {"delete", deleteEvents, Destination::none, " type channel data1 data2 shorter longer ",
     "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [shorter=N|longer=N]"},
    {"keep", keepEvents, Destination::none, " type channel data1 data2 shorter longer ",
     "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [shorter=N|longer=N]"},
    {"transform", transformEvents, Destination::none,
     " type channel data1 data2 result-type result-channel result-data1 result-data2 process1 process2 ",
     "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [result-type=T|keep] [result-channel=N|keep]\n"
     "                          [result-data1=N|keep|swap] [result-data2=N|keep|swap] [process1=+N|-N|%N] "
     "[process2=...]"},
    {"check-track", checkTrackFunction, Destination::none, " ", ""},
    {"modify", modifyFunction, Destination::none, " channel transpose velocity compress quantize ",
     "[channel=N] [transpose=N] [velocity=N] [compress=N] [quantize=Q|no]"},
    {"length", lengthFunction, Destination::none, " op ticks ", "op=min|max|add|sub|fixed ticks=N"},
    {"push", pushFunction, Destination::none, " ticks ", "ticks=N (negative: backward)"},
    {"insert-measures", insertMeasuresFunction, Destination::none, " scope tempo signature ",
     "from=POS to=POS [scope=all|track] [tempo] [signature]"},
    {"delete-measures", deleteMeasuresFunction, Destination::none, " scope tempo signature ",
     "from=POS to=POS [scope=all|track] [tempo] [signature]"},
    {"check-overlap", checkOverlapFunction, Destination::none, " ", ""},
    {"mixdown", mixdownFunction, Destination::none, " ", "(the pattern's tracks into its lowest)"},
    {"remix-note", remixNoteFunction, Destination::none, " ", "(one empty track a note number)"},
    {"remix-channel", remixChannelFunction, Destination::none, " ", "(one empty track a channel)"},
    {"mirror", mirrorFunction, Destination::none, " note exclude ", "note=N [exclude=CH]"},
    {"reverse", reverseFunction, Destination::none, " ", "(the notes' pitches in reverse order)"},
    {"scale-tempo", scaleTempoFunction, Destination::none, " percent ", "percent=N"},
    {"ramp-tempo", rampTempoFunction, Destination::none, " start end ", "from=POS to=POS start=BPM end=BPM"},
};

int help() {
    std::printf("%s", kUsage);
    std::printf(
        "IN and OUT are song (.SNG) or MIDI files; --pattern 1..17 and --track 1..24 name the current\n"
        "pattern and track (default 1 and 1). Every function takes from=POS and to=POS, the function\n"
        "locators (POS is BAR[:BEAT[:TICK]], ticks at 192 a quarter; write a bar alone as BAR:1 where to=\n"
        "also names a pattern); with them the function works between the locators.\n"
        "Event types: all chan noteoff note ppress control program cpress pitchwheel text sysex.\n"
        "Channels count from 1; lengths and amounts are ticks. A row of modify is switched on by\n"
        "giving its value. The measure functions change the tempo and signature tracks at the\n"
        "same positions as the pattern. Every question is answered Yes;\n"
        "a refusal prints the program's message, exits 1 and writes no OUT.\n\nFunctions:\n");
    for (const ApplyFunction& f : kFunctions) std::printf("  %-22s%s\n", f.name, f.help);
    return 0;
}

// Whether to=VALUE names the destination rather than the right locator.
bool namesDestination(Destination destination, const std::string& value) {
    switch (destination) {
        case Destination::none: return false;
        case Destination::track: return value.find('.') != std::string::npos;
        case Destination::pattern: return true;
        case Destination::patternAndLocators: return value.find(':') == std::string::npos;
    }
    return false;
}

// Splits NAME=VALUE arguments; from= and to= are read as locators or the destination.
bool readParameters(Apply& a, const ApplyFunction& function, int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const size_t equals = argument.find('=');
        const std::string name(argument.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? "" : argument.substr(equals + 1));
        if (name == "to" && namesDestination(function.destination, value)) {
            const bool withTrack = function.destination == Destination::track;
            a.destination = parseTrackArgument(value, withTrack);
            if (!a.destination)
                return std::fprintf(stderr, "to=%s names no %s\n", value.c_str(), withTrack ? "track P.T" : "pattern"), false;
        } else if (name == "from" || name == "to") {
            const std::optional<uint32_t> t = parsePositionArgument(a.song.state, value);
            if (!t) return std::fprintf(stderr, "%s=%s is no position BAR[:BEAT[:TICK]]\n", name.c_str(), value.c_str()), false;
            (name == "from" ? a.left : a.right) = int32_t(*t);
            a.betweenLocators = true;
        } else if (std::strstr(function.names, (" " + name + " ").c_str())) {
            a.parameters.emplace_back(name, value);
        } else {
            return std::fprintf(stderr, "%s takes no %s\n", function.name, name.c_str()), false;
        }
    }
    return true;
}

}  // namespace

int applyCommand(int argc, char** argv) {
    if (argc >= 1 && std::strcmp(argv[0], "--help") == 0) return help();
    const char* positional[3] = {};
    int given = 0;
    int pattern = 1;
    int track = 1;
    int i = 0;
    for (; i < argc && given < 3; ++i) {
        const bool option = std::strcmp(argv[i], "--pattern") == 0 || std::strcmp(argv[i], "--track") == 0;
        if (option) {
            const std::optional<int> n =
                i + 1 < argc ? parseNumberArgument(argv[i + 1], 1, argv[i][2] == 'p' ? kParallelPattern + 1 : kTracksPerPattern)
                             : std::nullopt;
            if (!n) return std::fprintf(stderr, "%s takes a number from 1 to %d\n", argv[i], argv[i][2] == 'p' ? 17 : 24), 2;
            (argv[i][2] == 'p' ? pattern : track) = *n;
            ++i;
        } else {
            positional[given++] = argv[i];
        }
    }
    if (given < 3) return std::fprintf(stderr, "%s", kUsage), 2;
    const ApplyFunction* function = nullptr;
    for (const ApplyFunction& f : kFunctions)
        if (std::strcmp(positional[2], f.name) == 0) function = &f;
    if (!function) return std::fprintf(stderr, "%sno function %s (tavelo-cli apply --help)\n", kUsage, positional[2]), 2;
    if (outputKind(positional[1]) == SongFileKind::other)
        return std::fprintf(stderr, "Can't apply %s to %s: %s\n", positional[0], positional[1], kOutputKinds), 2;

    CliSong song;
    if (!song.ready()) return printMessage("Not enough memory for the event pool!"), 1;
    if (!loadAnySong(song, positional[0])) return 1;
    song.state.currentPattern = int16_t(pattern - 1);
    song.state.currentTrack = int16_t(track - 1);
    Apply apply(song, pattern - 1, track - 1);
    if (!readParameters(apply, *function, argc - i, argv + i)) return 2;
    const int status = function->run(apply);
    if (status != 0) return status;
    return writeAnySong(song, positional[1], song.state.currentPattern) ? 0 : 1;
}
