/*
 * Records MIDI arriving at "in" and plays queued messages on "out", both from the JACK process
 * callback. Recording fills a fixed array of 65536 slots in order and publishes the count with
 * release ordering. received reads up to that count with acquire ordering, so every slot below it
 * is complete. Playing is a one-message handoff: play waits for pendingReady to clear, fills
 * pending and sets the flag. The next cycle writes the message at frame 0, stores that cycle's
 * JACK time in playedUs, and clears the flag.
 */
#include "platform/midi/jack/peer/jack_test_client.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <time.h>

#include <atomic>
#include <climits>
#include <cstring>

struct JackTestClient::State {
    static constexpr size_t kCapacity = 1 << 16;
    // A recorded event longer than this is cut to its first 1024 bytes; the echo still writes the
    // event whole.
    static constexpr size_t kMaxBytes = 1024;
    struct Slot {
        uint64_t frame;
        int64_t timeUs;
        uint32_t size;
        uint8_t bytes[kMaxBytes];
    };
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    // Allocated up front, about 65 MiB at 1048 bytes per padded slot, so the process callback
    // never allocates.
    std::vector<Slot> slots = std::vector<Slot>(kCapacity);
    std::atomic<size_t> count{0};
    std::vector<uint8_t> pending;
    std::atomic<bool> pendingReady{false};
    std::atomic<int64_t> playedUs{0};  // JACK time of the frame the last queued message left at
    std::atomic<bool> echo{false};

    static int process(jack_nframes_t nframes, void* arg);
};

namespace {

void quiet(const char*) {}

}  // namespace

JackTestClient::JackTestClient() : state_(std::make_unique<State>()) {
    State& s = *state_;
    jack_status_t status{};
    // JackNoStartServer makes the open fail, leaving ready false, when no server is running.
    s.client = jack_client_open("tavelo-check", JackNoStartServer, &status);
    if (!s.client) return;
    s.in = jack_port_register(s.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    s.out = jack_port_register(s.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(s.client, State::process, &s);
    // On a failed activation the client is closed and nulled, so ready reports false and the
    // destructor skips it.
    if (jack_activate(s.client) != 0) {
        jack_client_close(s.client);
        s.client = nullptr;
    }
}

JackTestClient::~JackTestClient() {
    if (!state_->client) return;
    jack_deactivate(state_->client);
    jack_client_close(state_->client);
}

bool JackTestClient::ready() const { return state_->client != nullptr; }
std::string JackTestClient::inPortName() const { return jack_port_name(state_->in); }
std::string JackTestClient::outPortName() const { return jack_port_name(state_->out); }
uint32_t JackTestClient::sampleRate() const { return jack_get_sample_rate(state_->client); }
uint32_t JackTestClient::periodFrames() const { return jack_get_buffer_size(state_->client); }

std::vector<std::string> JackTestClient::inPortConnections() const {
    std::vector<std::string> names;
    const char** connections = jack_port_get_all_connections(state_->client, state_->in);
    // The list is null-terminated, or null when nothing is connected; the loop condition covers
    // both cases.
    for (size_t i = 0; connections && connections[i]; ++i) names.push_back(connections[i]);
    jack_free(connections);
    return names;
}

bool JackTestClient::connect(const std::string& source, const std::string& destination) const {
    return jack_connect(state_->client, source.c_str(), destination.c_str()) == 0;
}

void JackTestClient::silenceJackMessages() {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
}

std::vector<JackTestClient::Received> JackTestClient::received() const {
    std::vector<Received> result;
    const State& s = *state_;
    const size_t count = s.count.load(std::memory_order_acquire);
    // Only slots below the published count are read, and the callback writes only at or above it,
    // so these slots are stable.
    for (size_t i = 0; i < count; ++i)
        result.push_back({std::vector<uint8_t>(s.slots[i].bytes, s.slots[i].bytes + s.slots[i].size), s.slots[i].frame,
                          s.slots[i].timeUs});
    return result;
}

namespace {

void waitPlayed(const std::atomic<bool>& pendingReady) {
    // Polls every millisecond until the process callback has taken the pending message.
    while (pendingReady.load()) {
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

void JackTestClient::play(std::vector<uint8_t> bytes) {
    State& s = *state_;
    // Waiting first keeps a second play from overwriting a message the callback has not yet
    // written.
    waitPlayed(s.pendingReady);
    s.pending = std::move(bytes);
    s.pendingReady.store(true);
}

int64_t JackTestClient::playAndWait(std::vector<uint8_t> bytes) {
    play(std::move(bytes));
    waitPlayed(state_->pendingReady);
    // The callback stores playedUs before clearing pendingReady, so once the wait ends, playedUs
    // belongs to this message.
    return state_->playedUs.load();
}

void JackTestClient::setEcho(bool on) { state_->echo.store(on); }

int JackTestClient::State::process(jack_nframes_t nframes, void* arg) {
    auto* self = static_cast<State*>(arg);
    jack_nframes_t cycleStart = 0;
    jack_time_t cycleUs = 0, nextUs = 0;
    float periodUs = 0;
    // cycleUs is the JACK time of this cycle's first frame and periodUs the cycle's length; both
    // are used to timestamp each incoming event.
    jack_get_cycle_times(self->client, &cycleStart, &cycleUs, &nextUs, &periodUs);
    void* in = jack_port_get_buffer(self->in, nframes);
    void* out = jack_port_get_buffer(self->out, nframes);
    jack_midi_clear_buffer(out);
    // Events go out in frame order: the queued message at frame 0 before any echo.
    if (self->pendingReady.load()) {
        jack_midi_event_write(out, 0, self->pending.data(), self->pending.size());
        self->playedUs.store(int64_t(cycleUs));
        self->pendingReady.store(false);
    }
    const bool echo = self->echo.load();
    // Relaxed ordering is enough here because only this callback ever writes count.
    size_t count = self->count.load(std::memory_order_relaxed);
    const uint32_t events = jack_midi_get_event_count(in);
    // When capacity is reached the loop ends, so further events are neither recorded nor echoed.
    for (uint32_t i = 0; i < events && count < kCapacity; ++i) {
        jack_midi_event_t event{};
        // An event JACK cannot return is skipped: it is neither echoed nor recorded.
        if (jack_midi_event_get(&event, in, i) != 0) continue;
        if (echo) jack_midi_event_write(out, event.time, event.buffer, event.size);
        Slot& slot = self->slots[count++];
        slot.frame = uint64_t(cycleStart) + event.time;
        // Places the event within the cycle and rounds to the nearest microsecond. At 48 kHz with
        // 256 frames, periodUs is about 5333, so an event at frame 128 lands about 2667 µs after
        // cycleUs.
        slot.timeUs = int64_t(cycleUs) + int64_t(double(event.time) * periodUs / nframes + 0.5);
        slot.size = uint32_t(event.size < kMaxBytes ? event.size : kMaxBytes);
        std::memcpy(slot.bytes, event.buffer, slot.size);
    }
    self->count.store(count, std::memory_order_release);
    return 0;
}

// Reads the monotonic clock on both sides of jack_get_time, five times, and keeps the try with the
// shortest span. The midpoint of that span stands as the monotonic time of the JACK reading.
// Example: before is 1000, after is 1004 and JACK reads 51002, giving an offset of 50000.
int64_t jackClockOffsetUs() {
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
