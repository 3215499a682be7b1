#include <gtest/gtest.h>

#include <string>

#include "platform/midi/module/sound_client_name.h"

namespace {

// A session manager's client id names the program's clients on the sound servers: a ':'
// would split JACK's "client:port" names, and an id so long that the transport client's name
// passed JACK's 63 bytes would leave that client unopened.
TEST(SoundClientName, GivenNamesAreMadeSafeForJack) {
    const std::string fifty(50, 'n');
    const std::string umlauts = std::string(52, 'u') + "\xC3\xBC\xC3\xBC";  // two-byte ü across the cut
    const struct {
        std::string given;
        std::string taken;
    } cases[] = {
        {"", "tavelo"},
        {"nTVLA", "nTVLA"},
        {"studio:drums", "studio_drums"},
        {"::", "__"},
        {fifty + "1234567890", fifty + "123"},
        {umlauts, std::string(52, 'u')},
    };
    for (const auto& c : cases) {
        midi::setSoundClientName(c.given.c_str());
        const std::string taken = midi::soundClientName("tavelo");
        EXPECT_EQ(taken, c.taken) << c.given;
        EXPECT_LE(taken.size() + std::string(midi::kTransportClientSuffix).size(), 63u);
    }
    midi::setSoundClientName("");
}

}  // namespace
