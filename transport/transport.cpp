/*
 * Forwards Transport calls to the engine-control functions on its SequencerState, passing the wait
 * hook so that tests can drive time. The silent flag tracks whether anything has played since the
 * last full release: releaseAll sets it and startEngine clears it. transport_control.cpp skips
 * releases while it is set.
 */
#include "transport/transport.h"

#include <chrono>
#include <thread>

#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/engine_control.h"

void waitMs(Transport& transport, uint32_t ms) {
    if (ms == 0) return;
    // A zero wait returns at once. Otherwise the hook is used when set, and a real sleep when it
    // is not.
    if (transport.wait)
        transport.wait(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void showMessage(Transport& transport, const char* text, MessageIcon icon) {
    // Without a show hook the message is dropped.
    if (transport.show) transport.show(text, icon);
}

void releaseAll(Transport& transport) {
    releaseAllNotes(*transport.state, transport.wait);
    transport.silent = true;
}

void startEngine(Transport& transport) {
    transport.silent = false;
    SequencerState& state = *transport.state;
    // When the engine follows the JACK transport, starting is left to the transport's roll instead
    // of starting the engine directly.
    if (followsJackTransport(state))
        state.jackTransport.startRequest.store(uint8_t(1));  // the song plays as the transport rolls
    else
        startEngine(state);
}
void allNotesOff(Transport& transport) { allNotesOff(*transport.state, transport.wait); }
void resetControllers(Transport& transport) { resetControllers(*transport.state, transport.wait); }

void releaseTrack(Transport& transport, uint8_t player, int track) {
    releasePlayerTrack(*transport.state, player, track, transport.wait);
}

void sendSystemMessage(Transport& transport, uint8_t status, uint8_t data1, uint8_t data2) {
    postPreview(*transport.state, status, data1, data2, 0, transport.wait);
}

void sendSongPosition(Transport& transport, uint32_t t) {
    SequencerState& state = *transport.state;
    // With the tempo track off, the field's hundredths are divided by 100, so 12000 gives 120.
    const int beats = state.tempoTrackOn ? tempoAt(state, t) : transport.fixedTempoHundredths / 100;
    uint32_t sixteenths = 0;
    if (t > kBarOne) {
        const uint32_t a = t - kBarOne;
        // For t = kBarOne + 100 and beats 120: sixteenths is 2 + 2 + 4 = 8, and the count-in is
        // 2*48 - 4 + 192 = 284. At or before bar one the pointer stays 0.
        sixteenths = uint32_t(beats / 50) + a / 48 + 4;
        state.countInTicks.store(uint32_t(beats / 50) * 48 - a % 48 + 192);
    } else {
        state.countInTicks.store(kBarOne - t);
    }
    // The value is sent as two 7-bit bytes, low part first: 200 is sent as 72, 1.
    sendSystemMessage(transport, 0xF2, uint8_t(sixteenths % 128), uint8_t((sixteenths / 128) % 128));
}
