#pragma once
#include <cstdint>
#include <string>

#include "state/sequencer_state.h"

constexpr int kTicksPerQuarter = 192;
constexpr int kTicksPerWhole = 768;
constexpr uint32_t kBarOne = 3072;          // song time 0:00; ticks before it are the lead-in
constexpr uint32_t kLastLocator = 0xFED00;  // last position for locators and entry boundaries
constexpr uint32_t kMaxBarLengthTick = 0xFEFFF;  // the engine halts when it passes this
constexpr int kMinTempoHundredths = 100;
constexpr int kMaxTempoHundredths = 32500;
constexpr int kDefaultTempoHundredths = 12000;
constexpr int kDefaultTempo = 120;  // beats per minute when no tempo event applies
constexpr int kMinGrooveStep = 16;
constexpr int kMaxGrooveStep = 192;
constexpr int kDefaultGrooveStep = 48;
constexpr int kMinNumerator = 1;
constexpr int kMaxNumerator = 32;
constexpr int kPositionTextLength = 13;

constexpr const char* kMeasureOverflowMessage = "Meassure overflow!";
constexpr const char* kMaxBarLengthMessage = "You have reached max bar length!";
constexpr const char* kTempoTrackActiveMessage = "The Tempo Track is active!\nChange value in the Tempo Editor.";
constexpr const char* kSignatureTrackActiveMessage =
    "The Time Signature Track is active!\nChange value in the Time Signature Editor.";

// Program settings the timebase reads; the main window owns the instance.
struct TimebaseSettings {
    int grooveStep = kDefaultGrooveStep;  // ticks of one sub-beat unit, 16 to 192
    bool simpleBarDisplay = false;
    int tempoHundredths = kDefaultTempoHundredths;  // the fixed tempo
};

struct Signature {
    int numerator;
    int denominator;
};
constexpr Signature kDefaultSignature{4, 4};

// A signature the bar arithmetic can use: numerator 1-32, denominator 1-32 a power of two.
bool isValidSignature(int numerator, int denominator);
int barLength(Signature signature);   // ticks
int beatLength(Signature signature);  // ticks
// The signature a record carries; 4/4 when it is no usable signature event.
Signature signatureOf(const EventRecord& record);

// The active signature chain's last event at or before t, or its first event.
Signature signatureAt(const SequencerState& state, uint32_t t);
// Beats per minute of the last tempo event strictly before t; 120 when there is none.
int tempoAt(const SequencerState& state, uint32_t t);

struct BarsBeatsTicks {
    int32_t bars;
    int32_t beats;
    int32_t ticks;
};
BarsBeatsTicks barsBeatsTicks(int32_t length, Signature signature);

// Bar and beat of an absolute tick, both counted from 1, and the tick within the beat.
BarsBeatsTicks positionOf(const SequencerState& state, uint32_t t);
// The 13-character position display.
std::string positionText(const SequencerState& state, const TimebaseSettings& settings, uint32_t t);
// Minutes and seconds from bar 1, "  0:00" before it, "999:59" at most.
std::string clockText(const SequencerState& state, const TimebaseSettings& settings, uint32_t t);

// Engine advance per 2-ms step in 1/kAccumulatorUnit tick: the one conversion the locate, the fixed
// tempo and the engine's tempo records share, so playing through a tempo event and
// locating past it run at the same speed.
uint32_t engineSpeed(int tempoHundredths);
// Makes the fixed tempo the one the engine plays.
void applySongTempo(SequencerState& state, TimebaseSettings& timebase, int tempoHundredths);

// The series 3, 4, 6, 8, 12, 16, 24, 32, 48 ... of note values and groove steps, one step
// down or up, unclamped.
int smallerInSeries(int value);
int largerInSeries(int value);
// Groove step: finer divides the beat into more units.
int finerGrooveStep(int step);
int coarserGrooveStep(int step);
// A typed groove number (divisions of a whole note) as a groove step.
int grooveStepFromTyped(int noteValue);
int grooveNumber(int step);

enum class PositionPart { bar, beat, unit, tick };
// The position after `steps` clicks (negative = down) on one part of a position field,
// kept within 0 to limit.
uint32_t stepPosition(const SequencerState& state, const TimebaseSettings& settings, uint32_t t,
                      PositionPart part, int steps, uint32_t limit);

// Tempo field: three characters of whole beats, ".", two of hundredths.
enum class TempoPart { whole, tenths, hundredths };
int stepTempo(int tempoHundredths, TempoPart part, int steps);
int clampTempo(int tempoHundredths);
std::string tempoText(int tempoHundredths);

// Song signature fields.
int stepSongDenominator(int denominator, int steps);
int songDenominatorFromTyped(int typed);
int clampNumerator(int numerator);

// Signature track edits that keep the later signature events on their bars. The chain
// holds only signature events. Unless done, the chain is unchanged; overflow means
// kMeasureOverflowMessage is to be shown. The first event is never moved or deleted. The
// caller halts the engine, as for every chain change.
enum class SignatureEdit { done, invalid, overflow };
SignatureEdit changeSignature(SequencerState& state, EventRecord* event, Signature newSignature);
struct SignatureMove {
    int barsMoved;  // signed; fewer than asked when the neighbours or the end stop it
    bool overflow;  // stopped by the last position: show kMeasureOverflowMessage
};
SignatureMove moveSignature(SequencerState& state, ConductorHeader& chain, EventRecord* event, int bars);
SignatureEdit deleteSignature(SequencerState& state, ConductorHeader& chain, EventRecord* event);
