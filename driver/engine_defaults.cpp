/*
 * Sets the engine's starting values: stopped at bar one with 120 bpm, the click, filter and
 * controller numbers, and the bit-mask tables. It also sets up an empty thru-note list and marks
 * every mixer value as having no change pending.
 */
#include "driver/engine_defaults.h"

#include "song/timebase.h"

namespace {

constexpr int kThruNoteBytes = 92;  // 45 two-byte entries and the terminator, rounded up
constexpr int kPortByteOffset = 4;  // the list's port byte lies this far before its start

// The thru-note list with its port byte in front.
uint8_t thruNoteArea[kPortByteOffset + kThruNoteBytes];

}  // namespace

void setEngineDefaults(SequencerState& state) {
    state.longMessageDone.store(1);
    state.stopped.store(1);
    state.position.store(kBarOne);
    state.leftLocator.store(kBarOne);
    state.rightLocator.store(6144);
    state.stepPosition = kBarOne;
    state.displayTempo.store(120);
    state.songPattern.store(0xFF);
    // engineSpeed takes bpm × 100, as the conductor feeds it, so 12000 is 120 bpm and matches
    // displayTempo.
    state.tempoIncrement.store(engineSpeed(12000));
    state.memoryAvailable.store(1);
    state.thruOffChannel = 0xFF;
    state.thruOn.store(1);
    state.filterController1 = 0xFF;
    state.filterController2 = 0xFF;
    state.ticksPerBeat = 192;
    state.clickChannel = 9;
    state.clickNote = 37;
    state.clickVelocity = 127;
    state.clickPort = 0;
    state.recordFollowsSong = 1;
    // Each entry holds 1 << i; for example, bitMask16[3] is 8.
    for (int i = 0; i < 16; ++i) state.bitMask16[i] = uint16_t(1u << i);
    for (int i = 0; i < 32; ++i) state.bitMask32[i] = 1u << i;
    // The list starts kPortByteOffset bytes into the area, so start[-4] can hold its port byte; a
    // zero first byte marks it empty.
    state.thruNotesStart = state.thruNotesWrite = thruNoteArea + kPortByteOffset;
    *state.thruNotesStart = 0;
    for (MixerPortBlock& port : state.mixerPort) {
        for (int n = 0; n < kChannelCount; ++n) {
            // -1 means no change is waiting for this channel.
            port.pendingVolume[n].store(-1);
            port.pendingPan[n].store(-1);
            port.pendingReverb[n].store(-1);
            port.pendingChorus[n].store(-1);
            port.pendingProgram[n].store(-1);
            port.pendingBank[n].store(-1);
            // 64 is the MIDI pan centre.
            port.sentPan[n].store(64);
            port.mixerPan[n].store(64);
        }
    }
    state.pendingMixerPort.store(-1);
    // These are the standard MIDI controller numbers for bank select MSB and LSB, pan, reverb and
    // chorus.
    state.bankMsbController = 0;
    state.bankLsbController = 32;
    state.panController = 10;
    state.reverbController = 91;
    state.chorusController = 93;
}
