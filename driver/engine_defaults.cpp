#include "driver/engine_defaults.h"

#include "song/timebase.h"

namespace {

constexpr int kThruNoteBytes = 92;  // 45 two-byte entries and the terminator, rounded up
constexpr int kPortByteOffset = 4;  // the list's port byte lies this far before its start

// The thru-note list with its port byte in front.
uint8_t thruNoteArea[kPortByteOffset + kThruNoteBytes];

}  // namespace

void setEngineDefaults(SequencerState& state) {
    state.longMessageDone = 1;
    state.stopped = 1;
    state.position = kBarOne;
    state.leftLocator = kBarOne;
    state.rightLocator = 6144;
    state.stepPosition = kBarOne;
    state.displayTempo = 120;
    state.songPattern = 0xFF;
    state.tempoIncrement = 3145;
    state.memoryAvailable = 1;
    state.thruOffChannel = 0xFF;
    state.thruOn = 1;
    state.filterController1 = 0xFF;
    state.filterController2 = 0xFF;
    state.ticksPerBeat = 192;
    state.clickChannel = 9;
    state.clickNote = 37;
    state.clickVelocity = 127;
    state.clickPort = 0;
    state.recordFollowsSong = 1;
    for (int i = 0; i < 16; ++i) state.bitMask16[i] = uint16_t(1u << i);
    for (int i = 0; i < 32; ++i) state.bitMask32[i] = 1u << i;
    state.thruNotesStart = state.thruNotesWrite = thruNoteArea + kPortByteOffset;
    *state.thruNotesStart = 0;
    for (MixerPortBlock& port : state.mixerPort) {
        for (int n = 0; n < kChannelCount; ++n) {
            port.pendingVolume[n] = -1;
            port.pendingPan[n] = -1;
            port.pendingReverb[n] = -1;
            port.pendingChorus[n] = -1;
            port.pendingProgram[n] = -1;
            port.pendingBank[n] = -1;
            port.sentPan[n] = 64;
            port.mixerPan[n] = 64;
        }
    }
    state.pendingMixerPort = -1;
    state.bankMsbController = 0;
    state.bankLsbController = 32;
    state.panController = 10;
    state.reverbController = 91;
    state.chorusController = 93;
}
