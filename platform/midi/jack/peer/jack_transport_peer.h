#pragma once
#include <cstdint>
#include <memory>
#include <string>

// A JACK client for tests standing in for another program that moves and reads the
// transport (as a DAW or jack_transport does). Not part of the library.
class JackTransportPeer {
public:
    // Joins the server with the transport stopped at time 0.
    explicit JackTransportPeer(const std::string& clientName);
    ~JackTransportPeer();  // stops the transport and leaves
    JackTransportPeer(const JackTransportPeer&) = delete;
    JackTransportPeer& operator=(const JackTransportPeer&) = delete;

    bool ready() const;
    void start() const;
    void stop() const;
    void locate(uint32_t frame) const;
    // Becomes the timebase master, taking it from any other client: bar 1, beat 1 at 77.
    void takeTimebase() const;

    struct Position {
        bool rolling;
        uint32_t frame;
        bool barsKnown;  // a timebase master gives bar, beat and tick
        int32_t bar;
        double beatsPerMinute;  // the timebase master's, 0 without one
    };
    Position position() const;
    uint32_t sampleRate() const;

    // The first cycle that rolled since the last watchRoll (or since joining): its absolute
    // frame time and the transport frame it rolled from.
    struct Roll {
        bool seen;
        uint64_t frameTime;
        uint32_t frame;
    };
    void watchRoll() const;
    Roll firstRoll() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
