#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A JACK client for tests and the timing harness, standing in for another program: a MIDI
// input port "in" that records every event with its absolute frame, and an output port
// "out" that plays messages queued by the caller or echoes what "in" receives. Not part of
// the library.
class JackTestClient {
public:
    struct Received {
        std::vector<uint8_t> bytes;
        uint64_t frame;  // absolute frame time
        int64_t timeUs;  // JACK time of that frame, from the cycle it arrived in
    };

    JackTestClient();
    ~JackTestClient();
    bool ready() const;
    std::string inPortName() const;
    std::string outPortName() const;
    std::vector<std::string> inPortConnections() const;  // ports connected to "in"
    // Connects two ports of any clients, as a patchbay does; false when JACK refuses.
    bool connect(const std::string& source, const std::string& destination) const;

    std::vector<Received> received() const;  // everything recorded so far
    // Plays the bytes at the start of the next cycle.
    void play(std::vector<uint8_t> bytes);
    // As play, then waits for that cycle; the JACK time of the frame the bytes left at.
    int64_t playAndWait(std::vector<uint8_t> bytes);
    // From now on every event arriving at "in" also leaves "out" at once, at the same frame.
    void setEcho(bool on);
    uint32_t sampleRate() const;
    uint32_t periodFrames() const;

    // Keeps the JACK library from printing its errors and notices.
    static void silenceJackMessages();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// JACK time minus monotonic time, in microseconds.
int64_t jackClockOffsetUs();
