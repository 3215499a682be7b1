#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/apply_arguments.h"
#include "cli/commands.h"
#include "cli/sized_song.h"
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
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/quantize.h"

namespace {

constexpr const char* kUsage =
    "usage: tavelo-cli apply IN OUT [--pattern P] [--track T] [--memory N] FUNCTION [NAME=VALUE|FLAG ...]\n";

// What a function works on: the song, the current pattern and track, the parameters given.
struct Apply {
    Apply(CliSong& s, int p, int t) : song(s), pattern(p), track(t) {}
    CliSong& song;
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

// A question the window would ask, not answered on the command line: the flag answers it.
int unanswered(const char* question, const char* flag) {
    printMessage(question);
    printMessage(std::string("(the window asks this; give ") + flag + " to answer yes)");
    return 1;
}

void range(Apply& a, const char* name, int low, int high, int& from, int& to, int shownBase = 0, bool notes = false) {
    const std::string* text = a.value(name);
    if (!text) return;
    const std::optional<RangeArgument> r = notes ? parseNoteRangeArgument(*text)
                                                 : parseRangeArgument(*text, low + shownBase, high + shownBase);
    if (!r) return a.fail(std::string(name) + "= takes a range A-B" + (notes ? " of notes (60 or C4)" : ""));
    from = r->from - shownBase;
    to = r->to - shownBase;
}

// Whether a type's first byte is a note (Note Off, Note, P-Press), shown as note names.
bool noteType(int type) { return type >= kTypeNoteOff && type <= kTypeNote + 1; }

// The event types each dialog offers: Delete and Keep all but Note Off, Transform the channel
// types (All Events there changes what All Chan Events does: texts and sysex never change).
bool typeOffered(EventFunction function, int type) {
    if (function == EventFunction::transform) return type <= kLastTransformType;
    return type != kTypeNoteOff;
}

EventCondition conditionOf(Apply& a, EventFunction function, const char* name) {
    EventCondition c;
    c.type = kTypeNote;
    if (const std::string* type = a.value("type")) {
        const std::optional<int> index = parseEventType(*type);
        if (!index) a.fail("type= takes an event type");
        else if (!typeOffered(function, *index)) a.fail(std::string(name) + " takes no type=" + *type + " (its dialog does not offer it)");
        else c.type = *index;
    }
    // A range the type does not test would be ignored, as its dialog field shows " - ".
    const bool channelUsed = c.type < kTypeText;
    const bool data1Used = c.type >= kTypeNoteOff && c.type < kTypeText;
    const bool data2Used = data1Used && c.type != kTypeProgram && c.type != kTypeChannelPressure;
    const std::pair<const char*, bool> used[] = {{"channel", channelUsed}, {"data1", data1Used}, {"data2", data2Used},
                                                 {"shorter", c.type == kTypeNote}, {"longer", c.type == kTypeNote}};
    for (const auto& [field, isUsed] : used)
        if (!isUsed && a.has(field)) a.fail(std::string("this type has no ") + field + "= to test");
    if (a.has("shorter") && a.has("longer")) a.fail("give shorter= or longer=, not both");
    range(a, "channel", 0, 15, c.channelFrom, c.channelTo, 1);
    range(a, "data1", 0, 127, c.data1From, c.data1To, 0, noteType(c.type));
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
int resultValue(Apply& a, const char* name, int low, int high, bool swapAllowed, int shownBase = 0, bool notes = false) {
    const std::string* text = a.value(name);
    if (!text || *text == "keep") return kKeepValue;
    if (swapAllowed && *text == "swap") return kSwapValue;
    const std::optional<int> value =
        notes ? parseNoteArgument(*text) : parseNumberArgument(*text, low + shownBase, high + shownBase);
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
    r.data1 = resultValue(a, "result-data1", 0, 127, true, 0, noteType(r.type));
    r.data2 = resultValue(a, "result-data2", 0, 127, true);
    processOf(a, "process1", r.operator1, r.value1);
    processOf(a, "process2", r.operator2, r.value2);
    return r;
}

// The whole track, or between the locators (checked in order before any function runs).
TickRange rangeOf(const Apply& a) {
    return a.betweenLocators ? TickRange{uint32_t(a.left), uint32_t(a.right)} : TickRange{0, kLastTick};
}

int eventFunction(Apply& a, EventFunction function, const char* name) {
    const EventCondition condition = conditionOf(a, function, name);
    const TransformResult result = resultOf(a);
    if (!a.error.empty()) return std::fprintf(stderr, "%s\n", a.error.c_str()), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    SequencerState& state = a.song.state;
    if (const char* refusal = eventFunctionRefusal(state, a.pattern, a.track)) return refuse(refusal);
    const TickRange range = rangeOf(a);
    if (function == EventFunction::transform) {
        transform(state, condition, result, range.from, range.to, a.pattern, a.track);
        checkTrack(state, a.pattern, a.track);
        return 0;
    }
    const bool keep = function == EventFunction::keep;
    if (!deleteOrKeep(state, condition, keep, range.from, range.to, a.pattern, a.track))
        return refuse(kNotEnoughMemoryText);
    return 0;
}

int deleteEvents(Apply& a) { return eventFunction(a, EventFunction::remove, "delete"); }
int keepEvents(Apply& a) { return eventFunction(a, EventFunction::keep, "keep"); }
int transformEvents(Apply& a) { return eventFunction(a, EventFunction::transform, "transform"); }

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
    const TickRange range = rangeOf(a);
    const SongProgramValues& v = a.song.values;
    const QuantizeSettings quantize{QuantizeMethod::tight, v.quantizeStrength, v.swingFactor};
    modifyTrack(a.song.state, s, quantize, range.from, range.to, a.pattern, a.track);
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
    const TickRange range = rangeOf(a);
    changeNoteLength(a.song.state, *operation, uint32_t(*ticks), range.from, range.to, a.pattern, a.track);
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
    if (!valid)
        return std::fprintf(stderr, "%s-measures takes from=POS to=POS [scope=all|track] [tempo] [signature]\n",
                            remove ? "delete" : "insert"),
               2;
    const bool currentTrack = scope && *scope == "track";
    if (currentTrack && !a.slot().hasData) return refuse(kNoDataOnTrackMessage);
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
    if (!a.destination || !mode)
        return std::fprintf(stderr, "copy-track takes to=P.T [mode=whole|part|extract] [merge]\n"), 2;
    SequencerState& state = a.song.state;
    const TrackRef source{a.pattern, a.track};
    const TrackRef destination{a.destination->pattern, a.destination->track};
    if (const char* refusal = copyTrackRefusal(state, source, destination)) return refuse(refusal);
    const PartCopy part{source, destination, a.left, a.right, *mode};
    const bool whole = *mode == CopyMode::whole;
    bool done = false;
    const bool ontoData = trackSlot(state, destination.pattern, destination.track).hasData;
    if (ontoData && !a.has("merge")) return unanswered(whole ? kMergeTracksQuestion : kMergeCopiedPartQuestion, "merge");
    if (ontoData)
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
        return std::fprintf(stderr, "%s takes to=%s at=POS [copies=N] [replace] [overlap]\n",
                            wholePattern ? "copy-pattern-segment" : "copy-segment", wholePattern ? "P" : "P.T"),
               2;
    SequencerState& state = a.song.state;
    SegmentCopy segment{{a.pattern, a.track}, {a.destination->pattern, a.destination->track}, a.left, a.right,
                        int32_t(*at), *copies, a.has("replace")};
    if (const char* refusal = copySegmentRefusal(state, segment, wholePattern)) return refuse(refusal);
    if (segmentOverlaps(segment, wholePattern) && !a.has("overlap")) return unanswered(kOverlapQuestion, "overlap");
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
    const std::optional<int> mirrorNote = note ? parseNoteArgument(*note) : std::nullopt;
    std::optional<int> excluded = 10;
    if (const std::string* text = a.value("exclude")) excluded = parseNumberArgument(*text, 1, 16);
    if (!mirrorNote || !excluded) return std::fprintf(stderr, "mirror takes note=0..127 or a name (C4 = 60) [exclude=1..16]\n"), 2;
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
    if (!tempos[0] || !tempos[1])
        return std::fprintf(stderr, "ramp-tempo takes from=POS to=POS start=25..250 end=25..250\n"), 2;
    rampTempos(a.song.state, {*tempos[0], uint32_t(a.left), *tempos[1], uint32_t(a.right)});
    return 0;
}

enum class Destination { none, track, pattern, patternAndLocators };
// Whether the function works between the function locators: not at all (the whole track or
// pattern), when from= or to= is given, or only so.
enum class Locators { none, optional, required };

struct ApplyFunction {
    const char* name;
    int (*run)(Apply& a);
    Destination destination;  // what to= names besides the right locator
    Locators locators;
    const char* names;        // the parameters and flags it takes besides from= and to=
    const char* parameters;   // for the help
    const char* dialog;       // the window's dialog or command it matches
    const char* help;         // what it does, its defaults
};

// The condition delete and keep share.
constexpr const char* kConditionNames = " type channel data1 data2 shorter longer ";
constexpr const char* kConditionParameters = "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [shorter=N|longer=N]";

const ApplyFunction kFunctions[] = {
    {"copy-track", copyTrackFunction, Destination::track, Locators::optional, " mode merge ",
     "to=P.T [mode=whole|part|extract] [merge]", "Copy Track",
     "the current track onto track T of pattern P [mode=whole; part with\n"
     "locators]; onto a track with data only with merge, which empties the source\n"
     "as the window's merge does"},
    {"copy-pattern", copyPatternFunction, Destination::pattern, Locators::none, " ", "to=P", "Copy Pattern",
     "the current pattern onto pattern P"},
    {"copy-segment", copySegmentFunction, Destination::track, Locators::required, " at copies replace overlap ",
     "to=P.T at=POS [copies=N] [replace] [overlap]", "Copy Track Segment",
     "the part between the locators to POS of track P.T [copies=1]; overlap answers\n"
     "\"Segment overlaps! Do you want this?\""},
    {"copy-pattern-segment", copyPatternSegmentFunction, Destination::patternAndLocators, Locators::required,
     " at copies replace overlap ", "to=P at=POS [copies=N] [replace] [overlap]", "Copy Pattern Segment",
     "the same for the 24 tracks of the current pattern into pattern P"},
    {"delete", deleteEvents, Destination::none, Locators::optional, kConditionNames, kConditionParameters, "Delete Events",
     "removes the events that meet the condition [type=note, every channel and value]"},
    {"keep", keepEvents, Destination::none, Locators::optional, kConditionNames, kConditionParameters, "Keep Events",
     "removes every event that does not meet the condition [as delete]"},
    {"transform", transformEvents, Destination::none, Locators::optional,
     " type channel data1 data2 result-type result-channel result-data1 result-data2 process1 process2 ",
     "[type=T] [channel=A-B] [data1=A-B] [data2=A-B] [result-type=T|keep]\n"
     "                          [result-channel=N|keep] [result-data1=N|keep|swap] [result-data2=N|keep|swap]\n"
     "                          [process1=+N|-N|%N] [process2=+N|-N|%N]",
     "Transform Events",
     "changes the events that meet the condition, each note once, then checks the track\n"
     "[type=note, every result keep, no process]"},
    {"check-track", checkTrackFunction, Destination::none, Locators::none, " ", "", "Check Track",
     "pairs every note-on with its note-off again and removes duplicates"},
    {"modify", modifyFunction, Destination::none, Locators::optional, " channel transpose velocity compress quantize ",
     "[channel=N] [transpose=N] [velocity=N] [compress=N] [quantize=Q|no]", "Modify Track",
     "writes the rows given into the events [every row off]"},
    {"length", lengthFunction, Destination::none, Locators::optional, " op ticks ", "op=min|max|add|sub|fixed ticks=N",
     "Change Note Length", "sets, limits or changes the length of every note"},
    {"push", pushFunction, Destination::none, Locators::none, " ticks ", "ticks=N", "Push Track",
     "moves the whole track N ticks later (negative: earlier)"},
    {"insert-measures", insertMeasuresFunction, Destination::none, Locators::required, " scope tempo signature ",
     "[scope=all|track] [tempo] [signature]", "Insert Measures",
     "opens a gap between the locators in the pattern's tracks [scope=all]; tempo and signature\n"
     "move those tracks too"},
    {"delete-measures", deleteMeasuresFunction, Destination::none, Locators::required, " scope tempo signature ",
     "[scope=all|track] [tempo] [signature]", "Delete Measures", "cuts the stretch between the locators out [as insert]"},
    {"check-overlap", checkOverlapFunction, Destination::none, Locators::none, " ", "", "Check Note Overlap",
     "ends every note before the next note of its key begins"},
    {"mixdown", mixdownFunction, Destination::none, Locators::none, " ", "", "Mixdown 24 Tracks",
     "merges the current pattern's tracks into its lowest track with data"},
    {"remix-note", remixNoteFunction, Destination::none, Locators::none, " ", "", "Remix By Note Number",
     "spreads the current track over empty tracks, one a note number"},
    {"remix-channel", remixChannelFunction, Destination::none, Locators::none, " ", "", "Remix By Channel",
     "spreads the current track over empty tracks, one a channel"},
    {"mirror", mirrorFunction, Destination::none, Locators::none, " note exclude ", "note=N [exclude=CH]",
     "Mirror Pitches", "mirrors every note's pitch around note N [no channel excluded]"},
    {"reverse", reverseFunction, Destination::none, Locators::none, " ", "", "Reverse Pitches",
     "gives the notes their pitches in reverse order"},
    {"scale-tempo", scaleTempoFunction, Destination::none, Locators::none, " percent ", "percent=N",
     "Tempo Track Editor: scale", "changes every tempo of the tempo track by N percent"},
    {"ramp-tempo", rampTempoFunction, Destination::none, Locators::required, " start end ", "start=BPM end=BPM",
     "Tempo Track Editor: ramp", "tempos from start to end between the locators"},
};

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
    "\"This operation can't be undone!\") are answered by running it.\n"
    "Exit status: 0 done; 1 refused or failed (the program's message, no OUT written);\n"
    "2 wrong arguments.\n";

void functionHelp(const ApplyFunction& f) {
    const char* locators = f.locators == Locators::required ? "from=POS to=POS "
                           : f.locators == Locators::optional ? "[from= to=] "
                                                              : "";
    std::string line = std::string("  ") + f.name + std::string(std::max<size_t>(1, 24 - std::strlen(f.name)), ' ') +
                       locators + f.parameters;
    while (line.back() == ' ') line.pop_back();
    std::printf("%s\n                          %s: ", line.c_str(), f.dialog);
    for (const char* c = f.help; *c; ++c) {
        std::putchar(*c);
        if (*c == '\n') std::printf("                          ");
    }
    std::printf("\n");
}

int help(const ApplyFunction* only) {
    std::printf("%s", kUsage);
    if (only) return functionHelp(*only), 0;
    std::printf("%s\nFunctions (the window's dialog or command; defaults in brackets):\n", kApplyHelp);
    for (const ApplyFunction& f : kFunctions) functionHelp(f);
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

// Splits NAME=VALUE arguments and flags; from= and to= are read as locators or the destination.
bool readParameters(Apply& a, const ApplyFunction& function, const std::vector<const char*>& arguments) {
    for (const char* argument : arguments) {
        const std::string_view text = argument;
        const size_t equals = text.find('=');
        const std::string name(text.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? "" : text.substr(equals + 1));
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
            bool& given = name == "from" ? a.hasFrom : a.hasTo;
            const std::optional<uint32_t> t = parsePositionArgument(a.song.state, value);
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
    a.betweenLocators = a.hasFrom || a.hasTo;
    if (function.locators == Locators::required && !a.betweenLocators)
        return std::fprintf(stderr, "%s works between the locators: give from=POS and to=POS\n", function.name), false;
    return true;
}

const ApplyFunction* functionNamed(const char* name) {
    for (const ApplyFunction& f : kFunctions)
        if (std::strcmp(name, f.name) == 0) return &f;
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
    const ApplyFunction* function = nullptr;
    for (const char* word : positional)
        if (!function) function = functionNamed(word);
    if (wantsHelp) return help(function);
    if (positional.size() < 3) return std::fprintf(stderr, "%s", kUsage), 2;
    function = functionNamed(positional[2]);
    if (!function) return std::fprintf(stderr, "%sno function %s (tavelo-cli apply --help)\n", kUsage, positional[2]), 2;
    const char* out = positional[1];
    if (outputKind(out) == SongFileKind::other)
        return std::fprintf(stderr, "Can't apply %s to %s: %s\n", positional[0], out, kOutputKinds), 2;

    std::unique_ptr<CliSong> song = loadSizedSong(positional[0], pool);
    if (!song) return 1;
    song->state.currentPattern = int16_t(pattern - 1);
    song->state.currentTrack = int16_t(track - 1);
    Apply apply(*song, pattern - 1, track - 1);
    if (!readParameters(apply, *function, parameters)) return 2;
    if (apply.betweenLocators && apply.left >= apply.right) return refuse(kLocatorsReversedMessage);
    const int status = function->run(apply);
    if (status != 0) return status;
    if (outputKind(out) == SongFileKind::midi) {
        const std::string refusal = midiOutputRefusal(song->state);
        if (!refusal.empty()) return refuse(refusal.c_str());
    }
    return writeAnySong(*song, out, kWholeSong) ? 0 : 1;
}
