/*
 * Converts between tick positions and what the display shows: bars, beats and units, elapsed clock
 * time, and tempo and signature values, and steps each of these by its own unit. Signatures and
 * tempos are read from the conductor chains, with the default signature or tempo whenever a chain
 * or record gives none. The signature edits keep the number of whole bars up to the next signature
 * event by shifting every later event. They refuse any shift that would carry an event past
 * kLastTick.
 */
#include "song/timebase.h"

#include <algorithm>

#include "song/chain.h"

namespace {

// Tempo records hold whole beats per minute as a full byte; 0 cannot be used as a divisor.
int tempoOf(const EventRecord& record) {
    if (record.status() != kStatusTempo || record.bytes[0] == 0) return kDefaultTempo;
    return record.bytes[0];
}

// Ticks per 600 ms: the clock takes ticks * 600 / this as milliseconds.
int32_t clockDivisor(int bpm) { return (bpm * kTicksPerQuarter) / 100; }

int grooveStepOf(const TimebaseSettings& settings) {
    return std::clamp(settings.grooveStep, kMinGrooveStep, kMaxGrooveStep);
}

// Right-aligned in `width` characters, blank- or zero-filled.
std::string rightAligned(int value, int width, char fill = ' ') {
    std::string digits = std::to_string(value);
    // A value wider than width is not cut: rightAligned(12345, 4) gives "12345".
    return std::string(size_t(std::max(0, width - int(digits.size()))), fill) + digits;
}

constexpr int kSongDenominators[] = {2, 4, 8, 16};

// Highest tick among the events after p; -1 when there is none.
int32_t lastTickAfter(const SequencerState& state, EventRecord* p) {
    int32_t last = -1;
    // Every later event is scanned, so the result does not depend on the chain being sorted.
    for (EventRecord* q = nextEvent(state, p); !isChainEnd(q); q = nextEvent(state, q))
        last = std::max(last, int32_t(q->tick()));
    return last;
}

// Moves every event after p but not p itself; the caller checks that no tick leaves its range.
void shiftEventsAfter(const SequencerState& state, EventRecord* p, int32_t shift) {
    for (EventRecord* q = nextEvent(state, p); !isChainEnd(q); q = nextEvent(state, q))
        q->setTick(uint32_t(int32_t(q->tick()) + shift));
}

}  // namespace

bool isValidSignature(int numerator, int denominator) {
    // d & (d - 1) clears the lowest set bit, so it is zero only for powers of two: 8 passes, while
    // 6 gives 4 and fails.
    bool powerOfTwo = denominator >= 1 && denominator <= 32 && (denominator & (denominator - 1)) == 0;
    return numerator >= kMinNumerator && numerator <= kMaxNumerator && powerOfTwo;
}

int barLength(Signature signature) { return signature.numerator * beatLength(signature); }

// In 3/8, for example, a beat is kTicksPerWhole / 8 and a bar is three of those beats.
int beatLength(Signature signature) { return kTicksPerWhole / signature.denominator; }

Signature signatureOf(const EventRecord& record) {
    Signature signature{record.bytes[0], record.bytes[1]};
    if (record.status() != kStatusSignature || !isValidSignature(signature.numerator, signature.denominator))
        return kDefaultSignature;
    return signature;
}

Signature signatureAt(const SequencerState& state, uint32_t t) {
    EventRecord* first = state.activeSignature.firstEvent;
    if (!first) return kDefaultSignature;
    return signatureOf(*findLastAtOrBefore(state, first, t));
}

int tempoAt(const SequencerState& state, uint32_t t) {
    EventRecord* first = state.tempoTrack.firstEvent;
    if (!first || t == 0) return kDefaultTempo;
    // The search goes up to t - 1, so a tempo event at exactly t takes effect only after t.
    const EventRecord* last = findLastAtOrBefore(state, first, t - 1);
    if (isChainEnd(last) || last->tick() >= t) return kDefaultTempo;
    return tempoOf(*last);
}

BarsBeatsTicks barsBeatsTicks(int32_t length, Signature signature) {
    int32_t beat = beatLength(signature);
    int32_t bar = barLength(signature);
    // With beat b and bar B, a length of 2B + b + 5 gives {2, 1, 5}.
    return {length / bar, (length % bar) / beat, (length % bar) % beat};
}

BarsBeatsTicks positionOf(const SequencerState& state, uint32_t position) {
    const uint32_t t = std::min(position, kLastTick);
    Signature start = signatureAt(state, kBarOne);
    EventRecord* change = nullptr;
    if (EventRecord* first = state.activeSignature.firstEvent) {
        // change is the event after the one found for bar one, and it is kept only when it lies at
        // or before t.
        change = findLastAtOrBefore(state, first, kBarOne);
        if (!isChainEnd(change)) change = nextEvent(state, change);
        if (isChainEnd(change) || change->tick() > t) change = nullptr;
    }
    if (!change) {
        // Count from tick 0 and take off the lead-in: four 4/4 bars in the starting signature.
        BarsBeatsTicks fromZero = barsBeatsTicks(int32_t(t), start);
        // Four 4/4 bars are sixteen quarter beats, which is 4 * denominator beats of the
        // signature. In 3/4 those 16 beats come off as 16 / 3 = 5 bars and 16 % 3 = 1 beat.
        int32_t leadInBeats = 4 * start.denominator;
        int32_t bars = fromZero.bars - leadInBeats / start.numerator;
        int32_t beats = fromZero.beats - leadInBeats % start.numerator;
        // Borrowing a bar keeps beats within 0 to numerator - 1.
        if (beats < 0) {
            bars -= 1;
            beats += start.numerator;
        }
        return {bars + 1, beats + 1, fromZero.ticks};
    }
    // Bar 1 anchors the starting signature's bar lines, which need not fall on tick 0
    // (3/4 has five bars and a beat of lead-in), so later bars count from it.
    int32_t bar = 1 + (int32_t(change->tick()) - int32_t(kBarOne)) / barLength(start);
    int32_t origin = int32_t(change->tick());
    Signature current = signatureOf(*change);
    // Each later change adds the whole bars of the previous signature since the last change; the
    // division drops any partial bar before a change.
    for (EventRecord* p = nextEvent(state, change); !isChainEnd(p) && p->tick() <= t; p = nextEvent(state, p)) {
        bar += (int32_t(p->tick()) - origin) / barLength(current);
        origin = int32_t(p->tick());
        current = signatureOf(*p);
    }
    BarsBeatsTicks fromChange = barsBeatsTicks(int32_t(t) - origin, current);
    return {bar + fromChange.bars, fromChange.beats + 1, fromChange.ticks};
}

std::string positionText(const SequencerState& state, const TimebaseSettings& settings, uint32_t t) {
    BarsBeatsTicks position = positionOf(state, t);
    // Bars of five digits exist only with very short bars; the field keeps its width.
    std::string text = rightAligned(std::clamp(position.bars, -999, 9999), 4) + rightAligned(position.beats, 3);
    // The simple display shows the ticks within the beat. Otherwise the ticks split into groove
    // units: with step s, 2s + 3 ticks show as unit 3, tick 4.
    if (settings.simpleBarDisplay) return text + "  " + rightAligned(position.ticks, 3) + " ";
    int step = grooveStepOf(settings);
    return text + rightAligned(position.ticks / step + 1, 3) + rightAligned(position.ticks % step + 1, 3);
}

std::string clockText(const SequencerState& state, const TimebaseSettings& settings, uint32_t t) {
    // Every position lies within 0 to kLastTick, which keeps the products within 32 bits.
    const int32_t tick = int32_t(std::min(t, kLastTick));
    EventRecord* first = state.tempoTrack.firstEvent;
    int32_t m;
    // There are three cases. With the tempo track off, the tempo from the settings sets the rate;
    // with an empty tempo chain, tempoAt gives it; otherwise the time is summed over the tempo
    // segments after bar one.
    if (!state.tempoTrackOn) {
        m = (tick * 750 - 2304000) / ((clampTempo(settings.tempoHundredths) * kTicksPerQuarter) / 8000);
    } else if (!first || isChainEnd(first)) {
        m = (tick * 600 - 1843200) / clockDivisor(tempoAt(state, uint32_t(tick)));
    } else {
        // The tempo in force at bar one starts the sum; tempo events at or before bar one only
        // serve to choose it.
        int bpm = tempoOf(*findLastAtOrBefore(state, first, kBarOne));
        int32_t segmentStart = int32_t(kBarOne);
        m = 0;
        for (EventRecord* p = first; !isChainEnd(p) && int32_t(p->tick()) < tick; p = nextEvent(state, p)) {
            if (p->tick() <= kBarOne) continue;
            // Each segment is turned into milliseconds on its own, so each one truncates
            // separately.
            m += (int32_t(p->tick()) - segmentStart) * 600 / clockDivisor(bpm);
            bpm = tempoOf(*p);
            segmentStart = int32_t(p->tick());
        }
        m += (tick - segmentStart) * 600 / clockDivisor(bpm);
    }
    // Times before bar one come out negative and show as zero; 1000 minutes or more show as the
    // top value.
    if (m < 0) return "  0:00";
    if (m / 60000 >= 1000) return "999:59";
    return rightAligned(m / 60000, 3) + ":" + rightAligned((m / 1000) % 60, 2, '0');
}

uint32_t engineSpeed(int tempoHundredths) {
    return uint32_t(std::max(tempoHundredths, 0));
}

void applySongTempo(SequencerState& state, TimebaseSettings& timebase, int tempoHundredths) {
    timebase.tempoHundredths = clampTempo(tempoHundredths);
    // The stored increment comes from the clamped tempo, never from the value passed in.
    state.tempoIncrement.store(engineSpeed(timebase.tempoHundredths));
}

// Multiples of 3 move by a third, and other values move down by a quarter or up by a half, so the
// steps alternate between powers of two and three times them. 12 goes down to 8 and 8 down to 6,
// while 8 goes up to 12 and 16 up to 24.
int smallerInSeries(int value) { return value % 3 == 0 ? value - value / 3 : value - value / 4; }

int largerInSeries(int value) { return value % 3 == 0 ? value + value / 3 : value + value / 2; }

int finerGrooveStep(int step) { return std::clamp(smallerInSeries(step), kMinGrooveStep, kMaxGrooveStep); }

int coarserGrooveStep(int step) { return std::clamp(largerInSeries(step), kMinGrooveStep, kMaxGrooveStep); }

int grooveStepFromTyped(int noteValue) {
    constexpr int kNoteValues[] = {48, 32, 24, 16, 12, 8, 6, 4};
    // Values outside 4 to 48 are clamped first, then the largest allowed note value not above the
    // typed one wins: 20 picks 16, which gives kTicksPerWhole / 16.
    int value = std::clamp(noteValue, 4, 48);
    for (int allowed : kNoteValues)
        if (allowed <= value) return kTicksPerWhole / allowed;
    return kMaxGrooveStep;
}

int grooveNumber(int step) { return kTicksPerWhole / std::clamp(step, kMinGrooveStep, kMaxGrooveStep); }

uint32_t stepPosition(const SequencerState& state, const TimebaseSettings& settings, uint32_t t,
                      PositionPart part, int steps, uint32_t limit) {
    // Stepping down uses the signature in force just before the position.
    Signature signature = signatureAt(state, steps < 0 && t > 0 ? t - 1 : t);
    // 64-bit arithmetic keeps steps * size from overflowing before the clamp to 0 to limit.
    int64_t size = 1;
    switch (part) {
        case PositionPart::bar: size = barLength(signature); break;
        case PositionPart::beat: size = beatLength(signature); break;
        case PositionPart::unit: size = settings.simpleBarDisplay ? 1 : grooveStepOf(settings); break;
        case PositionPart::tick: size = 1; break;
    }
    return uint32_t(std::clamp<int64_t>(int64_t(t) + steps * size, 0, limit));
}

int stepTempo(int tempoHundredths, TempoPart part, int steps) {
    // A whole step moves by 100 hundredths, a tenths step by 10 and a hundredths step by 1.
    int size = part == TempoPart::whole ? 100 : part == TempoPart::tenths ? 10 : 1;
    return clampTempo(tempoHundredths + steps * size);
}

int clampTempo(int tempoHundredths) {
    return std::clamp(tempoHundredths, kMinTempoHundredths, kMaxTempoHundredths);
}

std::string tempoText(int tempoHundredths) {
    int tempo = clampTempo(tempoHundredths);
    // 12050 shows as "120.50" and 9005 as " 90.05".
    return rightAligned(tempo / 100, 3) + "." + rightAligned(tempo % 100, 2, '0');
}

int stepSongDenominator(int denominator, int steps) {
    // Normalising first puts the value in the list; the index clamps at the list's ends, so 16
    // stepped up stays 16.
    int current = songDenominatorFromTyped(denominator);
    int index = int(std::find(std::begin(kSongDenominators), std::end(kSongDenominators), current) -
                    std::begin(kSongDenominators));
    return kSongDenominators[std::clamp(index + steps, 0, int(std::size(kSongDenominators)) - 1)];
}

int songDenominatorFromTyped(int typed) {
    int value = std::clamp(typed, 2, 16);
    // Finds the largest power of two not above the clamped value: 12 gives 8, 1 gives 2 and 40
    // gives 16.
    int power = 2;
    while (power * 2 <= value) power *= 2;
    return power;
}

int clampNumerator(int numerator) { return std::clamp(numerator, kMinNumerator, kMaxNumerator); }

SignatureEdit changeSignature(SequencerState& state, EventRecord* event, Signature newSignature) {
    // Nothing changes on an invalid signature or on an overflow, since both checks come before any
    // write.
    if (!isValidSignature(newSignature.numerator, newSignature.denominator)) return SignatureEdit::invalid;
    EventRecord* next = nextEvent(state, event);
    if (!isChainEnd(next)) {
        // The next signature keeps its bar count. A span of two 4/4 bars becomes two 3/4 bars, a
        // shift of minus two beats; any partial bar in the span is dropped.
        int32_t span = int32_t(next->tick()) - int32_t(event->tick());
        int32_t bars = span / barLength(signatureOf(*event));
        int32_t shift = bars * barLength(newSignature) - span;
        if (lastTickAfter(state, event) + shift > int32_t(kLastTick)) return SignatureEdit::overflow;
        shiftEventsAfter(state, event, shift);
    }
    event->bytes[0] = uint8_t(newSignature.numerator);
    event->bytes[1] = uint8_t(newSignature.denominator);
    return SignatureEdit::done;
}

SignatureMove moveSignature(SequencerState& state, ConductorHeader& chain, EventRecord* event, int bars) {
    // The first event cannot move, and neither can an event with no event start before it.
    if (bars == 0 || event == chain.firstEvent) return {0, false};
    EventRecord* previous = prevEvent(state, event);
    if (!startsEvent(previous)) return {0, false};
    const int32_t barBefore = barLength(signatureOf(*previous));
    const int32_t ownBar = barLength(signatureOf(*event));
    const int direction = bars > 0 ? 1 : -1;
    EventRecord* next = nextEvent(state, event);
    const int32_t nextTick = isChainEnd(next) ? -1 : int32_t(next->tick());
    const int32_t lastLater = lastTickAfter(state, event);

    int moved = 0;
    bool overflow = false;
    // Advances one bar at a time and keeps the last step that passed every check, so the result
    // may fall short of bars.
    while (moved != bars) {
        int32_t step = moved + direction;
        int32_t tick = int32_t(event->tick()) + step * barBefore;
        // Moving one bar later adds a bar of the previous signature before the event and takes
        // away one of its own after it, so later events shift by the difference.
        int32_t laterShift = step * (barBefore - ownBar);
        // Never onto or past a neighbouring signature event.
        if (tick <= int32_t(previous->tick())) break;
        if (nextTick >= 0 && tick >= nextTick + laterShift) break;
        if (tick > int32_t(kLastTick) || (lastLater >= 0 && lastLater + laterShift > int32_t(kLastTick))) {
            overflow = true;
            break;
        }
        moved = step;
    }
    if (moved != 0) {
        shiftEventsAfter(state, event, moved * (barBefore - ownBar));
        event->setTick(uint32_t(int32_t(event->tick()) + moved * barBefore));
    }
    return {moved, overflow};
}

SignatureEdit deleteSignature(SequencerState& state, ConductorHeader& chain, EventRecord* event) {
    if (event == chain.firstEvent) return SignatureEdit::invalid;
    EventRecord* previous = prevEvent(state, event);
    if (!startsEvent(previous)) return SignatureEdit::invalid;
    EventRecord* next = nextEvent(state, event);
    if (!isChainEnd(next)) {
        // Works as changeSignature does, but re-measures the span in the previous signature, which
        // takes over once this event is gone.
        int32_t span = int32_t(next->tick()) - int32_t(event->tick());
        int32_t bars = span / barLength(signatureOf(*event));
        int32_t shift = bars * barLength(signatureOf(*previous)) - span;
        // A shift past the last position would corrupt the chain.
        if (lastTickAfter(state, event) + shift > int32_t(kLastTick)) return SignatureEdit::overflow;
        shiftEventsAfter(state, event, shift);
    }
    // The block count drops only when deleteEvent returns true, and then every other header on the
    // same chain takes the new count.
    if (deleteEvent(state, event)) {
        chain.blockCount = uint16_t(chain.blockCount - 1);
        // The active signature is a copy of one of the two signature headers.
        for (ConductorHeader* header : {&state.defaultSignature, &state.signatureTrack, &state.activeSignature})
            if (header != &chain && header->firstEvent == chain.firstEvent) header->blockCount = chain.blockCount;
    }
    return SignatureEdit::done;
}
