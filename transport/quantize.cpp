/*
 * Moves recorded note-ons toward a grid and bakes a track's play settings into its events. For a
 * grid value q, a note's offset within a measuring span of its bar is looked up in a tight or
 * smart table of (limit, target) pairs. The distance to the target is scaled by strength, adjusted
 * for swing and stored on the note with applyShift. A carry adds part of each move to the next
 * note's limits. quantizeChain first undoes earlier shifts, so requantizing starts from the
 * recorded ticks, and sorts the chain after moving notes.
 */
#include "transport/quantize.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "song/arrangement.h"
#include "song/chain.h"
#include "state/song_structure_types.h"
#include "song/timebase.h"

namespace {

// Within a measuring span, a note at r < limit belongs to target (the first such pair).
struct GridPair {
    int limit;
    int target;
};

// The last pair's limit lies above any offset in a span, so the search always finds a pair.
constexpr int kLastLimit = 32000;
constexpr int kMaxCompressShift = 7;  // beyond it every velocity is already 63 or 64

// q 48 and q 32 use the same table for both methods.
constexpr GridPair k48[] = {{8, 0},     {24, 16},   {40, 32},   {56, 48},   {72, 64},
                            {88, 80},   {104, 96},  {120, 112}, {136, 128}, {152, 144},
                            {168, 160}, {184, 176}, {kLastLimit, 192}};
constexpr GridPair k32[] = {{12, 0},   {36, 24},   {60, 48},   {84, 72},         {108, 96},
                            {132, 120}, {156, 144}, {180, 168}, {kLastLimit, 192}};
constexpr GridPair k24Tight[] = {{16, 0}, {48, 32}, {80, 64}, {112, 96}, {144, 128}, {176, 160}, {kLastLimit, 192}};
// Smart tables add targets from a finer grid, e.g. 24 smart also holds 48 and 144.
constexpr GridPair k24Smart[] = {{16, 0},    {40, 32},   {56, 48},   {80, 64},        {112, 96},
                                 {132, 128}, {152, 144}, {176, 160}, {kLastLimit, 192}};
// Targets end at the span's length, so a note late in a span moves forward to the next span's
// start. For example, r 180 with q 16 tight goes +12 toward 192.
constexpr GridPair k16Tight[] = {{24, 0}, {72, 48}, {120, 96}, {168, 144}, {kLastLimit, 192}};
constexpr GridPair k16Smart[] = {{24, 0},    {56, 48},   {80, 64}, {112, 96},
                                 {136, 128}, {168, 144}, {kLastLimit, 192}};
constexpr GridPair k12Tight[] = {{32, 0}, {96, 64}, {160, 128}, {kLastLimit, 192}};
constexpr GridPair k12Smart[] = {{32, 0}, {80, 64}, {112, 96}, {160, 128}, {kLastLimit, 192}};
constexpr GridPair k8Tight[] = {{48, 0}, {144, 96}, {240, 192}, {336, 288}, {kLastLimit, 384}};
constexpr GridPair k8Smart[] = {{48, 0},    {112, 96},  {160, 128}, {224, 192},
                                {272, 256}, {336, 288}, {kLastLimit, 384}};
constexpr GridPair k6Tight[] = {{64, 0}, {192, 128}, {320, 256}, {kLastLimit, 384}};
constexpr GridPair k6Smart[] = {{64, 0}, {160, 128}, {224, 192}, {320, 256}, {kLastLimit, 384}};
constexpr GridPair k4Tight[] = {{96, 0}, {288, 192}, {480, 384}, {672, 576}, {kLastLimit, 768}};
constexpr GridPair k4Smart[] = {{96, 0},    {224, 192}, {320, 256}, {448, 384},
                                {544, 512}, {672, 576}, {kLastLimit, 768}};

struct GridTable {
    int q;
    std::span<const GridPair> tight;
    std::span<const GridPair> smart;
};

// Grid values that have a table; any other q is not a quantize value and moves nothing.
constexpr GridTable kGridTables[] = {
    {48, k48, k48},           {32, k32, k32},           {24, k24Tight, k24Smart}, {16, k16Tight, k16Smart},
    {12, k12Tight, k12Smart}, {8, k8Tight, k8Smart},    {6, k6Tight, k6Smart},    {4, k4Tight, k4Smart},
};

const GridTable* gridTable(int q) {
    for (const GridTable& table : kGridTables)
        if (table.q == q) return &table;
    return nullptr;
}

// The span is 768 for q up to 4, 384 up to 8, and 192 otherwise, matching each table's last
// target.
int measuringSpan(int q) { return q <= 4 ? 768 : q <= 8 ? 384 : 192; }

// The song tick whose signature places the note: in song mode the pattern is heard from
// the current entry on, unless the parallel pattern is shown.
int64_t songTick(const SequencerState& state, uint32_t tick) {
    if (!state.songMode || state.editParallel) return tick;
    // The song entry is capped to the last user entry.
    const int entry = std::min<int>(state.songEntry.load(), kUserEntries - 1);
    return int64_t(tick) + int64_t(entryStart(state, entry)) - int64_t(entryStart(state, 0));
}

// Ticks from the start of the note's bar, bars counted from the signature in force.
int64_t ticksIntoBar(const SequencerState& state, int64_t t) {
    int64_t origin = kBarOne;
    Signature signature = kDefaultSignature;
    if (EventRecord* first = state.activeSignature.firstEvent) {
        // The last signature at or before t sets the bar origin and length; t is clamped into the
        // tick range for the search.
        const EventRecord* record = findLastAtOrBefore(state, first, uint32_t(std::clamp<int64_t>(t, 0, UINT32_MAX)));
        origin = record->tick();
        signature = signatureOf(*record);
    }
    const int64_t bar = barLength(signature);
    // The double modulo keeps the result in 0..bar-1 when t lies before origin, e.g. 100 ticks
    // before origin in a 768-tick bar gives 668.
    return ((t - origin) % bar + bar) % bar;
}

bool swingStep(int q, int k) {
    // Steps count half grids. On grids not divisible by 3, steps 1 and 2 of every 4 swing; on
    // grids divisible by 3, steps 3 and 4 of every 6.
    if (q % 3 != 0) return k % 4 == 1 || k % 4 == 2;
    return (k - 3) % 6 == 0 || (k - 4) % 6 == 0;
}

}  // namespace

bool isQuantizeValue(int q) { return gridTable(q) != nullptr; }

// Returns the signed tick move for a note at tick, or 0 for an unknown q; carry links successive
// notes of a chain.
int quantizeMove(const SequencerState& state, const QuantizeSettings& settings, int q, uint32_t tick,
                 QuantizeCarry& carry) {
    const GridTable* table = gridTable(q);
    if (!table) return 0;
    const int grid = kTicksPerWhole / q;
    // The carry is bounded by two thirds of a grid.
    const int window = grid * 2 / 3;
    const int r = int(ticksIntoBar(state, songTick(state, tick)) % measuringSpan(q));
    // The index of the half grid the note lies in, used to pick swing steps.
    const int k = r / (grid / 2);
    int t = 0;
    for (const GridPair& pair : settings.method == QuantizeMethod::smart ? table->smart : table->tight) {
        // The carry widens or narrows every limit. For example, with q 16 tight and no carry, r 60
        // first fits {72, 48}, so t is 12 and the note moves -12.
        if (r < pair.limit + carry.value) {
            t = r - pair.target;
            break;
        }
    }
    // Only grids finer than 8 accumulate. Then the carry is clamped and halved, so a t of 12
    // leaves a carry of 6 when 12 lies within the window.
    if (q > 8) carry.value += t;
    carry.value = std::clamp(carry.value, -window, window) / 2;
    // Strength scales by integer division, e.g. 12 at 50 percent gives 6.
    if (settings.strength != 100) t = t * settings.strength / 100;
    // Swing subtracts swing * 96 / (q * 3), so the note moves later by that much, e.g. 20 ticks
    // for swing 10 on q 16.
    if (settings.swing != 0 && swingStep(q, k)) t -= settings.swing * 96 / (q * 3);
    // Negated because t is how far the note lies past its target.
    return -t;
}

void quantizeNote(SequencerState& state, const QuantizeSettings& settings, int q, EventRecord* noteOn,
                  QuantizeCarry& carry) {
    // The memory holds a signed byte; swing on the coarse grids could ask for more.
    const int move = quantizeMove(state, settings, q, noteOn->tick(), carry);
    applyShift(state, noteOn, int8_t(std::clamp(move, -128, 127)));
}

void quantizeChain(SequencerState& state, EventRecord* first, int q, const QuantizeSettings& settings) {
    // Removes earlier shifts first, so quantizing twice does not add up; a non-grid q only undoes
    // them.
    undoTrackShifts(state, first);
    if (isQuantizeValue(q)) {
        // One carry runs through the whole chain in order.
        QuantizeCarry carry;
        for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p))
            if (isNoteOn(p)) quantizeNote(state, settings, q, p, carry);
    }
    // Shifted notes can pass their neighbours, so the chain is sorted again.
    sortChain(state, first);
}

void clearQuantizeMemory(SequencerState& state, EventRecord* first) {
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        // The note's matching note-off, when found, loses its marks too.
        if (const NoteOffSearch off = findNoteOff(state, p); off.found) {
            off.position->setMarkA(false);
            off.position->setMarkB(false);
        }
        // Clears the note-on's stored shift and both its marks.
        p->setMarkHigh(0);
        p->setMarkA(false);
        p->setMarkB(false);
    }
}

void writeTrackParameters(SequencerState& state, TrackSlot& slot) {
    EventRecord* const first = slot.firstEvent;
    if (!slot.hasData || !first) return;
    const auto each = [&](auto change) {
        for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) change(*p);
    };
    // kKeepChannel leaves each event's channel alone. Otherwise every channel message (status
    // below 0xF0) takes the track channel, and this setting stays on the slot.
    if (slot.channel != kKeepChannel) {
        const uint8_t channel = uint8_t(slot.channel & 0x0F);
        each([&](EventRecord& e) {
            if (e.status() < 0xF0) e.setStatus(uint8_t((e.status() & 0xF0) | channel));
        });
    }
    if (slot.compress) {
        const int shift = std::min<int>(slot.compress, kMaxCompressShift);
        each([&](EventRecord& e) {
            // Velocity moves toward 64 by the shift, e.g. with shift 1, 100 becomes 82 and 20
            // becomes 42.
            if (isNoteOn(&e)) e.setData2(uint8_t(((int(e.data2()) - 64) >> shift) + 64));
        });
        // Each written setting is reset to 0, so it is applied only once.
        slot.compress = 0;
    }
    if (slot.velocity) {
        const int offset = slot.velocity;
        each([&](EventRecord& e) {
            // Clamped to at least 1, so a note-on never gets velocity 0, which MIDI reads as a
            // note-off.
            if (isNoteOn(&e)) e.setData2(uint8_t(std::clamp(int(e.data2()) + offset, 1, 127)));
        });
        slot.velocity = 0;
    }
    if (slot.transpose) {
        const int steps = slot.transpose;
        each([&](EventRecord& e) {
            // Only note-off, note-on and poly aftertouch (0x80 to 0xAF) carry a key to transpose;
            // keys clamp to 0..127.
            if (e.status() >= 0x80 && e.status() <= 0xAF) e.setData1(uint8_t(std::clamp(int(e.data1()) + steps, 0, 127)));
        });
        slot.transpose = 0;
    }
    if (slot.delay) {
        const int delay = slot.delay;
        // Every event moves by the delay, clamped to 0..kLastTick.
        each([&](EventRecord& e) { e.setTick(uint32_t(std::clamp<int>(int(e.tick()) + delay, 0, int(kLastTick)))); });
        slot.delay = 0;
    }
}
