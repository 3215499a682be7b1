#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "transport/quantize.h"

constexpr int kNoQuantize = 3;  // the quantize row's "NO": notes go back to where they were played
constexpr int kMaxTranspose = 64;
constexpr int kMinVelocity = -99;
constexpr int kMaxCompress = 4;
constexpr int kMinQuantize = 4;
constexpr int kMaxQuantize = 48;

// The five rows of Modify Track; a row changes the events only while its switch is on.
struct ModifyTrackSettings {
    int channel = 0;     // 0..15
    int transpose = 0;   // -64..64
    int velocity = 0;    // -99..127
    int compress = 0;    // 0..4, a right shift of the distance from 64
    int quantize = kNoQuantize;
    bool channelOn = false;
    bool transposeOn = false;
    bool velocityOn = false;
    bool compressOn = false;
    bool quantizeOn = false;
};

// Applies the rows switched on to the events of from <= tick < to: note-ons with their
// note-offs, and the channel messages 0xA0..0xEF. Note-offs change only with their note-ons.
void modifyTrack(SequencerState& state, const ModifyTrackSettings& settings, const QuantizeSettings& quantize,
                 uint32_t from, uint32_t to, int pattern, int track);
