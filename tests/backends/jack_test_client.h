#pragma once
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A JACK client of the test's own with a MIDI input port "in" that records every event with
// its absolute frame, and an output port "out" that plays messages queued by the test.
class JackTestClient {
public:
    struct Received {
        std::vector<uint8_t> bytes;
        uint64_t frame;  // absolute frame time
        int64_t timeUs;  // JACK time of that frame, from the cycle it arrived in
    };

    JackTestClient();
    ~JackTestClient();
    bool ready() const { return client_ != nullptr; }
    jack_client_t* client() const { return client_; }
    std::string inPortName() const;
    std::string outPortName() const;

    std::vector<Received> received() const;  // everything recorded so far
    // Plays the bytes at the start of the next cycle.
    void play(std::vector<uint8_t> bytes);
    uint32_t sampleRate() const;

private:
    static int process(jack_nframes_t nframes, void* arg);

    static constexpr size_t kCapacity = 1 << 16;
    static constexpr size_t kMaxBytes = 1024;
    struct Slot {
        uint64_t frame;
        int64_t timeUs;
        uint32_t size;
        uint8_t bytes[kMaxBytes];
    };
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::vector<Slot> slots_ = std::vector<Slot>(kCapacity);
    std::atomic<size_t> count_{0};
    std::vector<uint8_t> pending_;
    std::atomic<bool> pendingReady_{false};
};

// JACK time minus monotonic time, in microseconds.
int64_t jackClockOffsetUs();
