#pragma once
// mixer: the channel settings of one output port at a time, written into the state block
// for the engine to send; the four snapshots the song file keeps.
#include <cstdint>

#include "state/sequencer_state.h"
#include "files/song_values.h"

enum class MixerRow { program, reverb, chorus, volume, pan, bank };

constexpr int kDefaultVolume = 100;
constexpr int kCentrePan = 64;
constexpr int kMaxBank = 16383;
constexpr int kMaxOverflow = 127;

// Highest value of a row (program to pan 127, bank 16383).
int rowMaximum(MixerRow row);
int16_t mixerValue(const MixerPortBlock& port, MixerRow row, int channel);
// Clamps the value to the row's range and writes it as mixer, pending and sent value.
void writeMixerValue(MixerPortBlock& port, MixerRow row, int channel, int value);

using MixerSnapshots = uint8_t[kMixerSnapshotCount][kMixerSnapshotBytes];
// Every channel of both ports back to a new song's settings, nothing pending.
void resetMixerPorts(SequencerState& state);
// The four snapshots with volume 100, pan 64 and zeros.
void resetMixerSnapshots(MixerSnapshots& snapshots);
// Both, for a new song.
void resetMixer(SequencerState& state, MixerSnapshots& snapshots);

// Solo exclusive unless keepOthers; anySolo follows the flags.
void clickSolo(MixerPortBlock& port, int channel, bool keepOthers);

// The fader value under pointer y, for a fader whose range ends at rangeBottom.
int faderValueAt(int y, int rangeBottom, int rowHeight);
// A drag begins: overflows within -127..127 and the engine told to clear them at its next
// fader message.
void beginFaderDrag(MixerPortBlock& port);
enum FaderKeys : unsigned { kFaderAll = 1, kFaderAlone = 2, kFaderDefault = 4 };
// Moves the dragged channel to value, with the channels that move with it; the bits of the
// channels whose value changed.
uint16_t dragFader(MixerPortBlock& port, int channel, int value, unsigned keys);

// The snapshot bytes of a port: per channel volume, pan, reverb, chorus, program, bank,
// group, overflow, solo and mute as 16-bit little-endian arrays, then anySolo.
void storeSnapshot(const MixerPortBlock& port, uint8_t (&bytes)[kMixerSnapshotBytes]);
// Back into the port, every value brought into its range first (a damaged song file may
// carry anything); the program goes out with the bank.
void recallSnapshot(MixerPortBlock& port, const uint8_t (&bytes)[kMixerSnapshotBytes]);

// Sent values that differ from the mixer's become the mixer's; the bits of those channels.
uint16_t followSentValues(MixerPortBlock& port);
