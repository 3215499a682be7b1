/*
 * Drives and reads the shared JACK transport for tests. The process callback records the first
 * rolling cycle after rollSeen was cleared by watchRoll. It stores that cycle's frame time and
 * transport frame before setting rollSeen, so once firstRoll sees the flag, both values come from
 * that cycle. start, stop, locate, takeTimebase and position call the JACK transport API directly
 * on the client.
 */
#include "platform/midi/jack/peer/jack_transport_peer.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <atomic>

struct JackTransportPeer::State {
    jack_client_t* client = nullptr;
    bool ready = false;
    std::atomic<bool> rollSeen{false};
    std::atomic<uint64_t> rollFrameTime{0};
    std::atomic<uint32_t> rollFrame{0};

    static int process(jack_nframes_t, void* arg) {
        auto* self = static_cast<State*>(arg);
        jack_position_t position{};
        // After rollSeen is set, later cycles leave the recorded roll untouched until watchRoll
        // clears the flag again.
        if (jack_transport_query(self->client, &position) != JackTransportRolling || self->rollSeen.load()) return 0;
        self->rollFrameTime.store(jack_last_frame_time(self->client));
        self->rollFrame.store(position.frame);
        self->rollSeen.store(true);
        return 0;
    }
};

JackTransportPeer::JackTransportPeer(const std::string& clientName) : state_(std::make_unique<State>()) {
    jack_status_t status{};
    state_->client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!state_->client) return;
    jack_set_process_callback(state_->client, State::process, state_.get());
    // If activation fails, ready stays false; the client is still open, and the destructor stops
    // the transport and closes it.
    if (jack_activate(state_->client) != 0) return;
    // Every peer starts from a stopped transport at frame 0, whatever state the server's transport
    // was in.
    jack_transport_stop(state_->client);
    jack_transport_locate(state_->client, 0);
    state_->ready = true;
}

JackTransportPeer::~JackTransportPeer() {
    if (!state_->client) return;
    jack_transport_stop(state_->client);
    jack_client_close(state_->client);
}

bool JackTransportPeer::ready() const { return state_->ready; }
void JackTransportPeer::start() const { jack_transport_start(state_->client); }
void JackTransportPeer::stop() const { jack_transport_stop(state_->client); }
void JackTransportPeer::locate(uint32_t frame) const { jack_transport_locate(state_->client, frame); }
void JackTransportPeer::takeTimebase() const {
    // A lambda with no captures converts to the plain function pointer JACK needs. It reports the
    // same bar, meter and tempo every cycle, whatever the frame.
    const auto answer = [](jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void*) {
        position->valid = JackPositionBBT;
        position->bar = 1;
        position->beat = 1;
        position->tick = 0;
        position->bar_start_tick = 0;
        position->beats_per_bar = 4;
        position->beat_type = 4;
        position->ticks_per_beat = 1920;
        position->beats_per_minute = 77;
    };
    // A conditional argument of 0 takes the timebase even while another client holds it.
    jack_set_timebase_callback(state_->client, 0, answer, nullptr);
}

void JackTransportPeer::watchRoll() const { state_->rollSeen.store(false); }

JackTransportPeer::Roll JackTransportPeer::firstRoll() const {
    if (!state_->rollSeen.load()) return {false, 0, 0};
    return {true, state_->rollFrameTime.load(), state_->rollFrame.load()};
}

uint32_t JackTransportPeer::sampleRate() const { return jack_get_sample_rate(state_->client); }

JackTransportPeer::Position JackTransportPeer::position() const {
    jack_position_t position{};
    const jack_transport_state_t now = jack_transport_query(state_->client, &position);
    const bool barsKnown = (position.valid & JackPositionBBT) != 0;
    // Without bar data from a timebase master, the tempo is reported as 0 rather than whatever the
    // position struct holds.
    return {now == JackTransportRolling, position.frame, barsKnown, position.bar,
            barsKnown ? position.beats_per_minute : 0};
}
