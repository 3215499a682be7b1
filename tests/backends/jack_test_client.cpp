/*
 * Runs a JACK client for tests that records incoming MIDI and plays queued MIDI. The process
 * callback, run by the JACK server once per cycle, appends each incoming MIDI event to a fixed
 * array of slots with its absolute frame and an estimated JACK microsecond time. It also writes at
 * most one queued message to the output at frame 0. The test thread reads the slots through
 * received() and queues messages through play(); count_ and pendingReady_ are the only hand-offs
 * between the two threads. The client must reach an already running server, otherwise the object
 * stays unready.
 */
#include "tests/backends/jack_test_client.h"

#include <jack/midiport.h>
#include <time.h>

#include <climits>
#include <cstring>

JackTestClient::JackTestClient() {
    jack_status_t status{};
    // JackNoStartServer makes the open fail instead of starting a server; client_ then stays null
    // and ready() reports false.
    client_ = jack_client_open("tavelo-check", JackNoStartServer, &status);
    if (!client_) return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // The callback is installed before jack_activate, so the first cycle after activation already
    // runs process.
    jack_set_process_callback(client_, process, this);
    // A failed activation closes the client again, leaving the object in the same unready state as
    // a failed open.
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackTestClient::~JackTestClient() {
    if (!client_) return;
    // Deactivating first stops process from running before the client and its ports go away.
    jack_deactivate(client_);
    jack_client_close(client_);
}

std::string JackTestClient::inPortName() const { return jack_port_name(in_); }
std::string JackTestClient::outPortName() const { return jack_port_name(out_); }
uint32_t JackTestClient::sampleRate() const { return jack_get_sample_rate(client_); }

std::vector<JackTestClient::Received> JackTestClient::received() const {
    std::vector<Received> result;
    // The acquire load pairs with the release store in process, so every slot below count is fully
    // written before it is copied.
    const size_t count = count_.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i)
        result.push_back({std::vector<uint8_t>(slots_[i].bytes, slots_[i].bytes + slots_[i].size), slots_[i].frame,
                          slots_[i].timeUs});
    return result;
}

void JackTestClient::play(std::vector<uint8_t> bytes) {
    // Only one message can be pending; a new one waits in 1 ms sleeps until process has written
    // and cleared the previous one.
    while (pendingReady_.load()) {
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    pending_ = std::move(bytes);
    pendingReady_.store(true);
}

int JackTestClient::process(jack_nframes_t nframes, void* arg) {
    auto* self = static_cast<JackTestClient*>(arg);
    jack_nframes_t cycleStart = 0;
    jack_time_t cycleUs = 0, nextUs = 0;
    float periodUs = 0;
    jack_get_cycle_times(self->client_, &cycleStart, &cycleUs, &nextUs, &periodUs);
    void* in = jack_port_get_buffer(self->in_, nframes);
    // Only process writes count_, so a relaxed load of its own last value is enough here.
    size_t count = self->count_.load(std::memory_order_relaxed);
    const uint32_t events = jack_midi_get_event_count(in);
    // Events past kCapacity are dropped, and an event that cannot be read is skipped without using
    // a slot.
    for (uint32_t i = 0; i < events && count < kCapacity; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, in, i) != 0) continue;
        Slot& slot = self->slots_[count++];
        slot.frame = uint64_t(cycleStart) + event.time;
        // Interpolates within the cycle and rounds to the nearest microsecond: with nframes 256,
        // periodUs 5333.3 and event.time 128, 128 * 5333.3 / 256 + 0.5 gives 2667 us after
        // cycleUs.
        slot.timeUs = int64_t(cycleUs) + int64_t(double(event.time) * periodUs / nframes + 0.5);
        // Messages longer than kMaxBytes are cut to their first kMaxBytes bytes.
        slot.size = uint32_t(event.size < kMaxBytes ? event.size : kMaxBytes);
        std::memcpy(slot.bytes, event.buffer, slot.size);
    }
    self->count_.store(count, std::memory_order_release);

    void* out = jack_port_get_buffer(self->out_, nframes);
    // The output buffer is cleared every cycle, so a message is sent only in the cycle that finds
    // pendingReady_ set.
    jack_midi_clear_buffer(out);
    if (self->pendingReady_.load()) {
        jack_midi_event_write(out, 0, self->pending_.data(), self->pending_.size());
        self->pendingReady_.store(false);
    }
    return 0;
}

int64_t jackClockOffsetUs() {
    // Takes five samples and keeps the one whose CLOCK_MONOTONIC bracket around jack_get_time was
    // narrowest. The offset is JACK time minus the bracket's midpoint: with before 1000, after
    // 1004 and JACK 51002, the result is 51002 - 1002 = 50000.
    int64_t best = 0, bestSpan = INT64_MAX;
    for (int i = 0; i < 5; ++i) {
        timespec before{}, after{};
        clock_gettime(CLOCK_MONOTONIC, &before);
        const int64_t jackNow = int64_t(jack_get_time());
        clock_gettime(CLOCK_MONOTONIC, &after);
        const int64_t b = int64_t(before.tv_sec) * 1000000 + before.tv_nsec / 1000;
        const int64_t a = int64_t(after.tv_sec) * 1000000 + after.tv_nsec / 1000;
        if (a - b < bestSpan) {
            bestSpan = a - b;
            best = jackNow - (a + b) / 2;
        }
    }
    return best;
}
