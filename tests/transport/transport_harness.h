#pragma once
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pool_checker.h"
#include "song/song_structure.h"
#include "tests/support/transport_fixture.h"
#include "transport/transport_control.h"

// (tick, status, data 1) of an event of a track.
struct Heard {
    uint32_t tick;
    uint8_t status;
    uint8_t key;
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{" << h.tick << ", 0x" << std::hex << int(h.status) << std::dec << ", " << int(h.key) << "}";
}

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

    // Fills track 1 of pattern 6 with controllers, so that about `keep` blocks stay free.
    void fillPoolLeaving(uint32_t keep) {
        Events filler;
        for (uint32_t i = 0; i < (state->freeBlocks - keep) * 32; ++i) filler.push_back(controller(3072 + i % 1000, 7, 1));
        std::sort(filler.begin(), filler.end(), [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
        writeTrack(5, 0, filler);
    }

    // Every event of a track.
    std::vector<Heard> track(int pattern, int index) {
        std::vector<Heard> heard;
        const TrackSlot& slot = trackSlot(*state, pattern, index);
        if (!slot.hasData) return heard;
        for (const EventRecord& r : chainRecords(*state, slot.firstEvent)) heard.push_back({r.tick(), r.status(), r.data1()});
        return heard;
    }

    // Note-ons (velocity > 0) of one channel that reached a device, as keys in order.
    static std::vector<int> keysPlayed(const std::string& device, int channel) {
        std::vector<int> keys;
        for (const auto& m : sentWithStatus(device, uint8_t(0x90 | channel)))
            if (m.bytes.size() == 3 && m.bytes[2] > 0) keys.push_back(m.bytes[1]);
        return keys;
    }
};
