#pragma once
#include <string>
#include <vector>

#include "tests/support/pool_checker.h"
#include "tests/support/transport_fixture.h"
#include "transport/transport_control.h"

// The program's transport on the fixture's library: waiting runs the engine, messages are
// kept for the test to read.
struct TransportTest : TransportFixture {
    Transport transport;
    SongProgramValues song;
    static std::vector<std::string>& shown() {
        static std::vector<std::string> messages;
        return messages;
    }

    void SetUp() override {
        TransportFixture::SetUp();
        shown().clear();
        transport.state = state;
        transport.song = &song;
        transport.wait = advance;
        transport.show = [](const char* text, MessageIcon) { shown().push_back(text); };
    }

    // Runs the engine with the main window's 10-ms update beside it.
    void runWindow(uint32_t ms) {
        for (uint32_t passed = 0; passed < ms; passed += 10) {
            advance(10);
            periodicUpdate(transport);
        }
    }

    // Note-ons (velocity > 0) of one channel that reached a device, as keys in order.
    static std::vector<int> keysPlayed(const std::string& device, int channel) {
        std::vector<int> keys;
        for (const auto& m : sentWithStatus(device, uint8_t(0x90 | channel)))
            if (m.bytes.size() == 3 && m.bytes[2] > 0) keys.push_back(m.bytes[1]);
        return keys;
    }
};
