#include <gtest/gtest.h>

#include "jack_transport/jack_transport.h"
#include "song/timebase.h"

namespace {

// Follow or lead switches external MIDI clock sync off (the engine back on the fixed tempo)
// and says so; choosing external sync switches the JACK transport off and says so; nothing
// is said when nothing else changes.
TEST(JackTransportChoice, ExternalSyncAndTheTransportExcludeEachOther) {
    const struct {
        JackTransportMode chosen;
        uint8_t syncBefore;
        const char* told;
        uint8_t syncAfter;
    } cases[] = {
        {JackTransportMode::follow, 1, kExternalSyncOffMessage, 0},
        {JackTransportMode::lead, 1, kExternalSyncOffMessage, 0},
        {JackTransportMode::off, 1, nullptr, 1},
        {JackTransportMode::follow, 0, nullptr, 0},
    };
    for (const auto& k : cases) {
        SequencerState state{};
        state.externalSync.store(k.syncBefore);
        state.tempoIncrement.store(103 * 200);  // the external clock's measured speed
        EXPECT_EQ(chooseJackTransport(state, k.chosen, 9000), k.told) << int(k.chosen);
        EXPECT_EQ(state.jackTransport.mode.load(), uint8_t(k.chosen));
        EXPECT_EQ(state.externalSync.load(), k.syncAfter);
        if (k.told) EXPECT_EQ(state.tempoIncrement.load(), engineSpeed(9000)) << "back at the fixed tempo";
    }
    for (JackTransportMode before : {JackTransportMode::follow, JackTransportMode::lead, JackTransportMode::off}) {
        SequencerState state{};
        state.jackTransport.mode.store(uint8_t(before));
        const char* told = externalSyncChosen(state);
        EXPECT_EQ(told, before == JackTransportMode::off ? nullptr : kJackTransportOffMessage);
        EXPECT_EQ(state.jackTransport.mode.load(), uint8_t(JackTransportMode::off));
    }
}

}  // namespace
