/*
 * Ties the user's JACK transport choice to external MIDI clock sync, and turns the flags in
 * state.jackTransport into actions on the main thread. Choosing any mode but off switches external
 * sync off, and choosing external sync switches the mode to off; each function returns a message
 * only when it turned the other setting off. The received and taken flags are read with exchange,
 * so each report is handled once.
 */
#include "jack_transport/jack_transport.h"

#include "song/timebase.h"
#include "transport/chase.h"
#include "transport/engine_control.h"

const char* chooseJackTransport(SequencerState& state, JackTransportMode mode, int fixedTempoHundredths) {
    state.jackTransport.mode.store(uint8_t(mode));
    if (mode == JackTransportMode::off || !state.externalSync.load()) return nullptr;
    state.externalSync.store(uint8_t(0));
    // With the tempo track off, the engine's speed returns to the fixed tempo, clamped first.
    if (!state.tempoTrackOn) state.tempoIncrement.store(engineSpeed(clampTempo(fixedTempoHundredths)));
    return kExternalSyncOffMessage;
}

const char* externalSyncChosen(SequencerState& state) {
    if (jackTransportIs(state.jackTransport, JackTransportMode::off)) return nullptr;
    state.jackTransport.mode.store(uint8_t(JackTransportMode::off));
    return kJackTransportOffMessage;
}

midi::Timebase timebaseTaken(SequencerState& state) {
    // exchange clears the flag as it reads it; any value other than refused or lost is reported as
    // notAsked.
    const uint8_t taken = state.jackTransport.timebaseTaken.exchange(0);
    if (taken == uint8_t(midi::Timebase::refused) || taken == uint8_t(midi::Timebase::lost)) return midi::Timebase(taken);
    return midi::Timebase::notAsked;
}

const char* timebaseTakenMessage(midi::Timebase taken) {
    switch (taken) {
        case midi::Timebase::refused: return kTimebaseRefusedMessage;
        case midi::Timebase::lost: return kTimebaseLostMessage;
        default: return nullptr;
    }
}

void takeTimebase(SequencerState& state) { state.jackTransport.takeTimebaseRequest.store(uint8_t(1)); }

TransportShown jackTransportUpdate(Transport& transport) {
    SequencerState& state = *transport.state;
    JackTransportBlock& block = state.jackTransport;
    TransportShown shown = TransportShown::unchanged;
    // The flag is cleared even when chaseEvents is off. The chase runs with the engine halted,
    // from the current position, song entry and first play entry's pattern.
    if (block.locateReceived.exchange(0) && transport.chaseEvents) {
        EngineHalt engine(state);
        computeChase(state, state.position.load(), state.songEntry.load(), state.playEntry[0]->pattern);
    }
    if (block.startReceived.exchange(0)) {
        transport.silent = false;
        shown = state.recordEnabled.load() ? TransportShown::recording : TransportShown::playing;
    }
    if (block.stopReceived.exchange(0)) {
        // The library has stopped the song; what a stop does besides is done here.
        stopTransport(transport, 0);
        shown = TransportShown::stopped;
    }
    return shown;
}
