/*
 * Keeps three copies of each channel value per port, mixer, pending and sent, and maps each row to
 * its trio through rowFields, so one write sets all three. Solo, mute, group and the group
 * overflow are plain arrays in the port, with anySolo kept equal to whether any solo flag is set.
 * Snapshots are byte arrays of 16-bit little-endian words laid out as ten per-channel arrays
 * followed by anySolo; storeSnapshot writes them and recallSnapshot reads them back, bringing each
 * value into range. A fader drag moves grouped channels together, carrying each channel's excess
 * beyond 0..127 as overflow so that the group keeps its spacing.
 */
#include "mixer/mixer_values.h"

#include <algorithm>

namespace {

struct RowFields {
    Shared<int16_t>* sent;
    Shared<int16_t>* mixer;
    Shared<int16_t>* pending;
};

// Bank falls through to the return after the switch, which also serves any value outside the enum.
RowFields rowFields(MixerPortBlock& port, MixerRow row) {
    switch (row) {
        case MixerRow::program: return {port.sentProgram, port.mixerProgram, port.pendingProgram};
        case MixerRow::reverb: return {port.sentReverb, port.mixerReverb, port.pendingReverb};
        case MixerRow::chorus: return {port.sentChorus, port.mixerChorus, port.pendingChorus};
        case MixerRow::volume: return {port.sentVolume, port.mixerVolume, port.pendingVolume};
        case MixerRow::pan: return {port.sentPan, port.mixerPan, port.pendingPan};
        case MixerRow::bank: break;
    }
    return {port.sentBank, port.mixerBank, port.pendingBank};
}

constexpr MixerRow kRows[] = {MixerRow::volume, MixerRow::pan, MixerRow::reverb,
                              MixerRow::chorus, MixerRow::program, MixerRow::bank};

// Snapshot arrays in file order after the six values.
enum SnapshotArray { kGroupArray = 6, kOverflowArray, kSoloArray, kMuteArray, kArrayCount };
// The anySolo word follows the ten per-channel arrays of two bytes per channel; the static_assert
// ties that layout to kMixerSnapshotBytes.
constexpr int kAnySoloOffset = kArrayCount * kChannelCount * 2;
static_assert(kAnySoloOffset + 2 == kMixerSnapshotBytes);

// Low byte first. getWord rebuilds the value through uint16_t, so negative overflows come back
// with their sign. Example: -3 is stored as the bytes FD FF.
void putWord(uint8_t* at, int16_t value) {
    at[0] = uint8_t(uint16_t(value) & 0xFF);
    at[1] = uint8_t(uint16_t(value) >> 8);
}

int16_t getWord(const uint8_t* at) { return int16_t(uint16_t(at[0] | (at[1] << 8))); }

int16_t flag(int16_t value) { return value != 0 ? 1 : 0; }

void updateAnySolo(MixerPortBlock& port) {
    port.anySolo = int16_t(std::any_of(std::begin(port.solo), std::end(port.solo), [](int16_t s) { return s != 0; }));
}

}  // namespace

int rowMaximum(MixerRow row) { return row == MixerRow::bank ? kMaxBank : 127; }

int16_t mixerValue(const MixerPortBlock& port, MixerRow row, int channel) {
    // rowFields takes a non-const port; here the port is only read.
    return rowFields(const_cast<MixerPortBlock&>(port), row).mixer[channel].load();
}

void writeMixerValue(MixerPortBlock& port, MixerRow row, int channel, int value) {
    // Example: 200 on the volume row is stored as 127 and -5 as 0; the bank row allows values up
    // to 16383.
    const auto clamped = int16_t(std::clamp(value, 0, rowMaximum(row)));
    RowFields fields = rowFields(port, row);
    fields.mixer[channel].store(clamped);
    fields.pending[channel].store(clamped);
    fields.sent[channel].store(clamped);
}

void resetMixerPorts(SequencerState& state) {
    for (MixerPortBlock& port : state.mixerPort) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            for (MixerRow row : kRows) {
                // Volume starts at 100, pan at 64 and every other row at 0. A pending value of -1
                // means nothing is waiting to be sent.
                const int16_t value = row == MixerRow::volume ? kDefaultVolume : row == MixerRow::pan ? kCentrePan : 0;
                RowFields fields = rowFields(port, row);
                fields.mixer[channel].store(value);
                fields.sent[channel].store(value);
                fields.pending[channel].store(-1);
            }
            port.group[channel] = port.groupOverflow[channel] = port.solo[channel] = port.mute[channel] = 0;
        }
        port.anySolo = 0;
        port.groupOverflowValid = 0;
    }
    state.pendingMixerPort.store(-1);
}

void resetMixerSnapshots(MixerSnapshots& snapshots) {
    for (auto& snapshot : snapshots) {
        std::fill(std::begin(snapshot), std::end(snapshot), uint8_t(0));
        for (int channel = 0; channel < kChannelCount; ++channel) {
            // Volume is array 0 and pan array 1, following the kRows order; every other word stays
            // 0.
            putWord(&snapshot[2 * channel], kDefaultVolume);
            putWord(&snapshot[2 * (kChannelCount + channel)], kCentrePan);
        }
    }
}

void clickSolo(MixerPortBlock& port, int channel, bool keepOthers) {
    // An exclusive solo clears the others only when this channel is being switched on; switching a
    // soloed channel off leaves the rest as they are.
    if (!keepOthers && port.solo[channel] == 0) std::fill(std::begin(port.solo), std::end(port.solo), int16_t(0));
    port.solo[channel] = port.solo[channel] ? 0 : 1;
    updateAnySolo(port);
}

int faderValueAt(int y, int rangeBottom, int rowHeight) {
    // Example: with rowHeight 16 and rangeBottom 223, y 215 gives 0 and y 167 gives 64. A pointer
    // below the range gives 0, and one above it gives 127.
    return std::clamp((rangeBottom - rowHeight / 2 - y) * 64 / (3 * rowHeight), 0, 127);
}

void beginFaderDrag(MixerPortBlock& port) {
    for (int16_t& overflow : port.groupOverflow) overflow = int16_t(std::clamp<int>(overflow, -kMaxOverflow, kMaxOverflow));
    port.groupOverflowValid = 0;
}

// change is measured from the dragged channel's shown volume. Every channel that moves shifts its
// true position, volume plus overflow, by the same amount, so grouped channels keep their
// distances even while some are pinned at 0 or 127. With kFaderDefault set, each channel that
// moves is set to 100 instead.
uint16_t dragFader(MixerPortBlock& port, int channel, int value, unsigned keys) {
    const int change = value - port.mixerVolume[channel].load();
    const bool grouped = (keys & kFaderAlone) || (!(keys & kFaderAll) && port.group[channel]);
    // Subtracting the dragged channel's own overflow makes that channel land exactly on value when
    // it is grouped or dragged alone.
    const int ownOverflow = grouped ? port.groupOverflow[channel] : 0;
    uint16_t changed = 0;
    for (int c = 0; c < kChannelCount; ++c) {
        const bool moves = (keys & kFaderAll) || c == channel || (!(keys & kFaderAlone) && port.group[channel] && port.group[c]);
        if (!moves) continue;
        // Example: channels 0 and 1 are grouped, channel 0 is at 120 and channel 1 at 127 with
        // overflow 5. Dragging channel 0 to 110 gives change -10, which moves channel 0 to 110 and
        // channel 1 to 122 with overflow 0, keeping the gap of 12.
        int moved = port.mixerVolume[c].load() + port.groupOverflow[c] + change - ownOverflow;
        if (keys & kFaderDefault) moved = kDefaultVolume;
        int shown = moved;
        // Above 127 the overflow holds the excess; below 0 it holds the negative value itself, and
        // in range it is cleared.
        if (moved >= 128) {
            port.groupOverflow[c] = int16_t(moved - 127);
            shown = 127;
        } else if (moved < 0) {
            port.groupOverflow[c] = int16_t(moved);
            shown = 0;
        } else {
            port.groupOverflow[c] = 0;
        }
        // Overflow is already updated, but unchanged shown values are skipped, so the returned
        // bits name only the channels to redraw and send.
        if (shown == port.mixerVolume[c].load()) continue;
        writeMixerValue(port, MixerRow::volume, c, shown);
        changed |= uint16_t(1u << c);
    }
    return changed;
}

void storeSnapshot(const MixerPortBlock& port, uint8_t (&bytes)[kMixerSnapshotBytes]) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // Word i × kChannelCount + channel of array i; kRows orders the six value arrays as
        // volume, pan, reverb, chorus, program, bank.
        for (int i = 0; i < 6; ++i) putWord(&bytes[2 * (i * kChannelCount + channel)], mixerValue(port, kRows[i], channel));
        putWord(&bytes[2 * (kGroupArray * kChannelCount + channel)], port.group[channel]);
        putWord(&bytes[2 * (kOverflowArray * kChannelCount + channel)], port.groupOverflow[channel]);
        putWord(&bytes[2 * (kSoloArray * kChannelCount + channel)], port.solo[channel]);
        putWord(&bytes[2 * (kMuteArray * kChannelCount + channel)], port.mute[channel]);
    }
    putWord(&bytes[kAnySoloOffset], port.anySolo);
}

void recallSnapshot(MixerPortBlock& port, const uint8_t (&bytes)[kMixerSnapshotBytes]) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        for (int i = 0; i < 6; ++i) writeMixerValue(port, kRows[i], channel, getWord(&bytes[2 * (i * kChannelCount + channel)]));
        // The bank message carries the program after it.
        port.pendingProgram[channel].store(-1);
        // Each flag becomes 0 or 1 whatever word was stored.
        port.group[channel] = flag(getWord(&bytes[2 * (kGroupArray * kChannelCount + channel)]));
        port.groupOverflow[channel] = int16_t(std::clamp<int>(getWord(&bytes[2 * (kOverflowArray * kChannelCount + channel)]),
                                                          -kMaxOverflow, kMaxOverflow));
        port.solo[channel] = flag(getWord(&bytes[2 * (kSoloArray * kChannelCount + channel)]));
        port.mute[channel] = flag(getWord(&bytes[2 * (kMuteArray * kChannelCount + channel)]));
    }
    // Taken from the flags, so that a damaged file cannot silence a port with no solo.
    updateAnySolo(port);
}

void resetMixer(SequencerState& state, MixerSnapshots& snapshots) {
    resetMixerPorts(state);
    resetMixerSnapshots(snapshots);
}

// Copies each sent value that differs into the mixer value, for all six rows; a channel's bit is
// set once however many of its rows changed, and the pending values are left alone.
uint16_t followSentValues(MixerPortBlock& port) {
    uint16_t changed = 0;
    for (MixerRow row : kRows) {
        RowFields fields = rowFields(port, row);
        for (int channel = 0; channel < kChannelCount; ++channel) {
            const int16_t sent = fields.sent[channel].load();
            if (sent == fields.mixer[channel].load()) continue;
            fields.mixer[channel].store(sent);
            changed |= uint16_t(1u << channel);
        }
    }
    return changed;
}
