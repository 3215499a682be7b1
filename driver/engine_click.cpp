#include "driver/engine.h"
#include "driver/output.h"

// The beat counter runs always; the click sounds on each beat while recording, or always
// with the click-always preference.
void beatCounterAndClick(SequencerState& state, MidiStamp stamp) {
    if (state.tickInBeat == 0 && (state.recordClick || state.playClick) && state.clickOn && !engineCatchingUp()) {
        const uint8_t status = uint8_t(0x90 | (state.clickChannel & 0x0F));
        int velocity = state.beatInBar == 0 ? state.clickVelocity : state.clickVelocity - 40;
        if (velocity < 1) velocity = 1;
        const uint8_t port = state.clickPort == 0 ? 0 : 1;
        sendAndEcho(state, stamp, port, status, state.clickNote, uint8_t(velocity));
        sendAndEcho(state, stamp, port, status, state.clickNote, 0);
    }
    if (++state.tickInBeat >= state.ticksPerBeat) {
        state.tickInBeat = 0;
        if (++state.beatInBar >= state.beatsPerBar) state.beatInBar = 0;
    }
}
