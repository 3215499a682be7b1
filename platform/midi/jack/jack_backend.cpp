#include "platform/midi/jack/jack_backend.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/jack/jack_frames.h"
#include "platform/midi/module/sound_client_name.h"

namespace midi::jack {
namespace {

constexpr char kClientName[] = "tavelo";
constexpr const char* kOutputPortNames[] = {"port_a", "port_b"};
constexpr int kOutputPorts = 2;
constexpr char kInputPortName[] = "input";
constexpr size_t kRingBytes = 1 << 16;
constexpr uint32_t kMeasureEveryMs = 1000;

// One message in a sender's ring; its bytes follow.
struct RingRecord {
    int64_t eventUs;      // JACK time
    int64_t writtenUs;    // JACK time the sender put it into the ring
    uint32_t generation;  // the connection that sent it
    uint32_t size;
};

// One received message in the input ring; its bytes follow.
struct InputRecord {
    uint64_t arrivalUs;  // JACK time
    uint32_t size;
};

struct OutputSlot {
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* ring = nullptr;     // messages due later, in stamp order
    jack_ringbuffer_t* nowRing = nullptr;  // messages due already (thru): they wait for nothing
    std::atomic<uint32_t> generation{0};
    bool inUse = false;
};

// What the process thread saw of the output; relaxed counters, read by outputTiming().
struct TimingCounters {
    std::atomic<uint64_t> messages{0}, late{0}, lateOnArrival{0}, dropped{0}, xruns{0};
    std::atomic<int64_t> worstLateUs{0}, clockAheadUs{0}, clockBehindUs{0};

    static void raise(std::atomic<int64_t>& worst, int64_t us) {
        if (us > worst.load(std::memory_order_relaxed)) worst.store(us, std::memory_order_relaxed);
    }

    // A record going out in the cycle that starts at cycleUs; late by more than a frame
    // counts, and apart when it reached the ring only after it was due.
    void count(const RingRecord& record, int64_t cycleUs, float usPerFrame) {
        messages.fetch_add(1, std::memory_order_relaxed);
        const int64_t lateUs = cycleUs - record.eventUs;
        if (lateUs <= int64_t(usPerFrame)) return;
        late.fetch_add(1, std::memory_order_relaxed);
        raise(worstLateUs, lateUs);
        if (record.writtenUs > record.eventUs) lateOnArrival.fetch_add(1, std::memory_order_relaxed);
    }

    // How far the period clock, which places the frames, strays from the time now.
    void clockAt(int64_t cycleUs, int64_t nowUs) {
        raise(clockAheadUs, cycleUs - nowUs);
        raise(clockBehindUs, nowUs - cycleUs);
    }

    OutputTiming snapshot() const {
        return {messages.load(), late.load(),   lateOnArrival.load(), worstLateUs.load(),
                dropped.load(),  xruns.load(), clockAheadUs.load(),  clockBehindUs.load()};
    }
};

void quiet(const char*) {}

constexpr char kNoServer[] = "No JACK server answers: start one (for example with QjackCtl), or choose another device.";
constexpr const char* kOutputInUse[] = {"This program's JACK port A is in use already.",
                                        "This program's JACK port B is in use already."};
constexpr char kInputInUse[] = "This program's JACK input is in use already.";

// 0, or JACK's error number. A connection made before (by a patchbay, a session manager,
// an earlier run) is as good as one made now.
int connect(jack_client_t* client, const char* source, const char* destination) {
    const int result = jack_connect(client, source, destination);
    return result == EEXIST ? 0 : result;
}

std::string refusal(int result) {
    return "JACK refused the connection (error " + std::to_string(result) +
           "): the port may have gone away; open MIDI Setup to list the devices again.";
}

class Session {
public:
    // The rings outlive the clients: a sender may still be writing into one when its
    // client is found dead and closed.
    Session() {
        for (OutputSlot& slot : outputs_) {
            slot.ring = jack_ringbuffer_create(kRingBytes);
            slot.nowRing = jack_ringbuffer_create(kRingBytes);
        }
        input_.ring = jack_ringbuffer_create(kRingBytes);
    }

    // An input left open at exit must not leave its delivery thread running.
    ~Session() {
        closeClient();
        for (OutputSlot& slot : outputs_) {
            jack_ringbuffer_free(slot.ring);
            jack_ringbuffer_free(slot.nowRing);
        }
        jack_ringbuffer_free(input_.ring);
    }

    // The client, opened when a server answers; nullptr without one. Caller holds mutex.
    // All JACK clients of a process share the library's view of one server, so a dead client
    // is closed before a new one opens, even while devices of it are open: they become
    // stale, stay silent and count as lost.
    jack_client_t* client() {
        if (client_ && !alive_.load()) closeClient();
        if (!client_) openClient();
        return alive_.load() ? client_ : nullptr;
    }

    OutputTiming timing() const { return timing_.snapshot(); }
    uint64_t changes() const { return changes_.load(); }

    // The device's server went away (stopped, or threw us out): it stays open and silent.
    bool outputLost(int index, uint32_t generation) const {
        return !alive_.load() || outputs_[index].generation.load() != generation;
    }
    bool inputLost(uint32_t generation) const { return !alive_.load() || input_.generation.load() != generation; }

    std::mutex mutex;

    std::string name() {
        std::lock_guard lock(mutex);
        jack_client_t* c = client();
        return c ? jack_get_client_name(c) : "";
    }

    uint32_t sampleRate() {
        std::lock_guard lock(mutex);
        jack_client_t* c = client();
        return c ? jack_get_sample_rate(c) : 0;
    }

    std::vector<std::string> ports(unsigned long flags) {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        jack_client_t* c = client();
        if (!c) return names;
        const char** found = jack_get_ports(c, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        for (const char** p = found; p && *p; ++p) names.push_back(*p);
        if (found) jack_free(found);
        return foreignPorts(names, jack_get_client_name(c));
    }

    // The role's own port connects to the device, whatever the other port has: connections
    // are remembered by port name. False when the port is in use or the connection fails.
    bool claimOutput(int index, const std::string& device, uint32_t& generation, std::string& failure) {
        std::lock_guard lock(mutex);
        jack_client_t* c = client();
        if (!c) {
            failure = kNoServer;
            return false;
        }
        OutputSlot& slot = outputs_[index];
        if (slot.inUse) {
            failure = kOutputInUse[index];
            return false;
        }
        const int result = connect(c, jack_port_name(slot.port), device.c_str());
        if (result != 0) {
            failure = refusal(result);
            return false;
        }
        slot.inUse = true;
        generation = slot.generation.fetch_add(1) + 1;
        return true;
    }

    // The device is back after it went away: JACK undid the connection when it left, while
    // the port went on playing to its other connections.
    bool reconnectOutput(int index, uint32_t generation, const std::string& device) {
        std::lock_guard lock(mutex);
        if (!alive_.load() || outputs_[index].generation.load() != generation) return false;
        return connect(client_, jack_port_name(outputs_[index].port), device.c_str()) == 0;
    }

    void releaseOutput(int index, uint32_t generation, const std::string& device) {
        std::lock_guard lock(mutex);
        OutputSlot& slot = outputs_[index];
        if (slot.generation.load() != generation) return;  // its client was closed already
        slot.generation.fetch_add(1);                       // the process thread drops what is left of it
        if (alive_.load()) jack_disconnect(client_, jack_port_name(slot.port), device.c_str());
        slot.inUse = false;
        closeIfDeadAndUnused();
    }

    // Called by one sender at a time (the library sends from its engine only).
    void send(int index, uint32_t generation, const uint8_t* bytes, size_t count, MidiStamp stamp) {
        if (!alive_.load()) return;
        // JACK keeps the raw monotonic clock, which the millisecond clock drifts from while
        // the system clock is being slewed: measure again now and then.
        const uint32_t stampMs = uint32_t(stamp.us / 1000);
        if (stampMs - lastMeasureMs_ > kMeasureEveryMs) {
            lastMeasureMs_ = stampMs;
            measureClockOffset();
        }
        RingRecord record{jackTimeOfStamp(stamp, clockOffsetUs_.load()), int64_t(jack_get_time()), generation,
                          uint32_t(count)};
        // A message already due must not queue behind the later ones.
        jack_ringbuffer_t* ring = record.eventUs <= record.writtenUs ? outputs_[index].nowRing : outputs_[index].ring;
        if (jack_ringbuffer_write_space(ring) < sizeof record + count) {
            timing_.dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&record), sizeof record);
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(bytes), count);
    }

    // The sink is called on a delivery thread of the input's own, never on JACK's.
    bool claimInput(const std::string& device, InputSink& sink, uint32_t& generation, std::string& failure) {
        std::lock_guard lock(mutex);
        jack_client_t* c = client();
        failure = !c ? kNoServer : kInputInUse;
        if (!c || input_.inUse) return false;
        const int result = connect(c, device.c_str(), jack_port_name(input_.port));
        if (result != 0) {
            failure = refusal(result);
            return false;
        }
        input_.inUse = true;
        generation = input_.generation.fetch_add(1) + 1;
        jack_ringbuffer_read_advance(input_.ring, jack_ringbuffer_read_space(input_.ring));  // an earlier input's
        input_.stopDelivery.store(false);
        input_.delivery = std::thread([this, &sink] { deliverInput(sink); });
        input_.open.store(true);
        return true;
    }

    // Our ports' connections, whoever made them, but a loop from one of our ports to another
    // (thru would feed itself); false without a live client: nothing is opened just to ask.
    bool connections(std::vector<PortConnection>& result) {
        std::lock_guard lock(mutex);
        if (!client_ || !alive_.load()) return false;
        for (jack_port_t* port : ownPorts()) {
            if (!port) continue;
            const char** peers = jack_port_get_all_connections(client_, port);
            for (const char** p = peers; p && *p; ++p)
                if (!ownPortNamed(client_, *p)) result.push_back({jack_port_short_name(port), *p});
            if (peers) jack_free(peers);
        }
        return true;
    }

    // Connects each remembered pair whose ports both exist, as the direction of our port
    // has it; JACK refuses a wrong direction or type. Without a server all are absent.
    void restore(const std::vector<PortConnection>& remembered, std::vector<PortConnection>& absent) {
        std::lock_guard lock(mutex);
        jack_client_t* c = client();
        const size_t longest = size_t(jack_port_name_size());
        for (const PortConnection& connection : remembered) {
            jack_port_t* own = c ? ownPort(connection.ownPort) : nullptr;
            if (c && !own) continue;
            if (connection.peer.empty() || connection.peer.size() >= longest) continue;
            if (!c || !jack_port_by_name(c, connection.peer.c_str())) {
                absent.push_back(connection);
                continue;
            }
            if (ownPortNamed(c, connection.peer)) continue;
            const bool output = jack_port_flags(own) & JackPortIsOutput;
            const std::string ownName = jack_port_name(own);
            connect(c, output ? ownName.c_str() : connection.peer.c_str(), output ? connection.peer.c_str() : ownName.c_str());
        }
    }

    // Without a server nothing can be told absent: the connections are not JACK's to judge.
    void absentPeers(const std::vector<PortConnection>& connections, std::vector<PortConnection>& absent) {
        std::lock_guard lock(mutex);
        if (!client_ || !alive_.load()) return;
        for (const PortConnection& connection : connections)
            if (!jack_port_by_name(client_, connection.peer.c_str())) absent.push_back(connection);
    }

    void releaseInput(uint32_t generation, const std::string& device) {
        std::lock_guard lock(mutex);
        if (input_.generation.load() != generation) return;  // its client was closed already
        input_.generation.fetch_add(1);
        if (alive_.load()) jack_disconnect(client_, device.c_str(), jack_port_name(input_.port));
        endDelivery();  // the sink is not used after this
        closeIfDeadAndUnused();
    }

private:
    struct InputSlot {
        InputSlot() { sem_init(&ready, 0, 0); }
        ~InputSlot() { sem_destroy(&ready); }
        jack_port_t* port = nullptr;
        jack_ringbuffer_t* ring = nullptr;  // process thread to delivery thread
        sem_t ready;                        // posted after each cycle that wrote to the ring
        std::atomic<bool> open{false};
        std::atomic<bool> stopDelivery{false};
        std::atomic<uint32_t> generation{0};
        std::thread delivery;
        bool inUse = false;
    };

    std::array<jack_port_t*, kOutputPorts + 1> ownPorts() const {
        return {outputs_[0].port, outputs_[1].port, input_.port};
    }

    static bool ownPortNamed(jack_client_t* client, const std::string& name) {
        const jack_port_t* port = jack_port_by_name(client, name.c_str());
        return port && jack_port_is_mine(client, port);
    }

    jack_port_t* ownPort(const std::string& shortName) const {
        for (jack_port_t* port : ownPorts())
            if (port && shortName == jack_port_short_name(port)) return port;
        return nullptr;
    }

    void endDelivery() {
        input_.open.store(false);
        input_.stopDelivery.store(true);
        sem_post(&input_.ready);
        if (input_.delivery.joinable()) input_.delivery.join();
        input_.inUse = false;
    }

    // Other JACK clients of the process (a test's peer, the synthesizer's audio) can reach a
    // new server only once ours is closed: as soon as the last device of a dead one goes.
    void closeIfDeadAndUnused() {
        if (!client_ || alive_.load()) return;
        bool busy = input_.inUse;
        for (const OutputSlot& slot : outputs_) busy = busy || slot.inUse;
        if (!busy) closeClient();
    }

    void openClient() {
        jack_set_error_function(quiet);
        jack_set_info_function(quiet);
        jack_status_t status{};
        client_ = jack_client_open(soundClientName(kClientName).c_str(), JackNoStartServer, &status);
        if (!client_) return;
        for (int i = 0; i < kOutputPorts; ++i)
            outputs_[i].port =
                jack_port_register(client_, kOutputPortNames[i], JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        input_.port = jack_port_register(client_, kInputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        measureClockOffset();
        jack_set_process_callback(client_, process, this);
        jack_on_shutdown(client_, shutdown, this);
        jack_set_xrun_callback(client_, xrun, this);
        jack_set_client_registration_callback(client_, clientRegistered, this);
        jack_set_port_registration_callback(client_, portRegistered, this);
        jack_set_port_connect_callback(client_, portConnected, this);
        alive_.store(true);
        if (jack_activate(client_) != 0) closeClient();
    }

    // Devices still open on the client become stale: their generations no longer match.
    void closeClient() {
        if (!client_) return;
        if (alive_.exchange(false)) jack_deactivate(client_);  // a dead client has no process thread left
        endDelivery();
        input_.generation.fetch_add(1);
        for (OutputSlot& slot : outputs_) {
            slot.generation.fetch_add(1);
            slot.inUse = false;
            slot.port = nullptr;
        }
        jack_client_close(client_);
        client_ = nullptr;
        input_.port = nullptr;
    }

    // JACK time and the monotonic clock may differ by a constant.
    void measureClockOffset() { clockOffsetUs_.store(measureJackClockOffsetUs()); }

    static int xrun(void* arg) {
        static_cast<Session*>(arg)->timing_.xruns.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    static void shutdown(void* arg) {
        auto* session = static_cast<Session*>(arg);
        session->alive_.store(false);
        session->changes_.fetch_add(1);
    }

    // JACK's notification thread: only counted, the device thread looks at the lists.
    static void clientRegistered(const char*, int, void* arg) { static_cast<Session*>(arg)->changes_.fetch_add(1); }
    static void portRegistered(jack_port_id_t, int, void* arg) { static_cast<Session*>(arg)->changes_.fetch_add(1); }
    // A connection made or broken: the library takes note of its ports' connections.
    static void portConnected(jack_port_id_t, jack_port_id_t, int, void* arg) {
        static_cast<Session*>(arg)->changes_.fetch_add(1);
    }

    static int process(jack_nframes_t nframes, void* arg) {
        auto* session = static_cast<Session*>(arg);
        const CycleTimes cycle = currentCycle(session->client_, nframes);
        const jack_time_t cycleUs = cycle.us;
        const float periodUs = cycle.periodUs;
        session->timing_.clockAt(int64_t(cycleUs), int64_t(jack_get_time()));
        for (OutputSlot& slot : session->outputs_) session->writeDue(slot, nframes, cycleUs, periodUs);
        session->readInput(nframes, cycleUs, periodUs);
        return 0;
    }

    void writeDue(OutputSlot& slot, jack_nframes_t nframes, jack_time_t cycleUs, float periodUs) {
        void* buffer = jack_port_get_buffer(slot.port, nframes);
        jack_midi_clear_buffer(buffer);
        const uint32_t generation = slot.generation.load();
        jack_nframes_t last = 0;
        writeFromRing(slot.nowRing, false, buffer, generation, nframes, cycleUs, periodUs, last);
        writeFromRing(slot.ring, true, buffer, generation, nframes, cycleUs, periodUs, last);
    }

    // Writes the ring's messages due in this cycle; `timed` counts them in the timing.
    void writeFromRing(jack_ringbuffer_t* ring, bool timed, void* buffer, uint32_t generation, jack_nframes_t nframes,
                       jack_time_t cycleUs, float periodUs, jack_nframes_t& last) {
        while (true) {
            RingRecord record{};
            const size_t available = jack_ringbuffer_read_space(ring);
            if (available < sizeof record) break;
            jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&record), sizeof record);
            if (available < sizeof record + record.size) break;
            if (record.generation != generation) {
                jack_ringbuffer_read_advance(ring, sizeof record + record.size);
                continue;
            }
            const int64_t offset = frameOffset(record.eventUs, cycleUs, periodUs, nframes);
            if (offset >= int64_t(nframes)) break;  // due in a later cycle
            if (timed) timing_.count(record, int64_t(cycleUs), periodUs / float(nframes));
            // Events must not go backwards inside a buffer: a slightly earlier stamp behind a
            // later one goes out with it.
            const jack_nframes_t frame = std::max(last, jack_nframes_t(offset));
            jack_ringbuffer_read_advance(ring, sizeof record);
            jack_midi_data_t* target = jack_midi_event_reserve(buffer, frame, record.size);
            if (target)
                jack_ringbuffer_read(ring, reinterpret_cast<char*>(target), record.size);
            else
                jack_ringbuffer_read_advance(ring, record.size);
            last = frame;
        }
    }

    // Process thread: no lock and no allocation. What does not fit the ring is lost.
    void readInput(jack_nframes_t nframes, jack_time_t cycleUs, float periodUs) {
        void* buffer = jack_port_get_buffer(input_.port, nframes);
        const uint32_t count = jack_midi_get_event_count(buffer);
        if (count == 0 || !input_.open.load()) return;
        bool wrote = false;
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            const InputRecord record{cycleUs + uint64_t(double(event.time) * periodUs / nframes), uint32_t(event.size)};
            if (jack_ringbuffer_write_space(input_.ring) < sizeof record + event.size) break;
            jack_ringbuffer_write(input_.ring, reinterpret_cast<const char*>(&record), sizeof record);
            jack_ringbuffer_write(input_.ring, reinterpret_cast<const char*>(event.buffer), event.size);
            wrote = true;
        }
        if (wrote) sem_post(&input_.ready);
    }

    // Delivery thread: hands each message to the sink with its arrival time.
    void deliverInput(InputSink& sink) {
        std::vector<uint8_t> bytes;
        while (true) {
            while (sem_wait(&input_.ready) != 0) {
            }
            if (input_.stopDelivery.load()) return;
            InputRecord record{};
            while (true) {
                // The process thread may be writing the next cycle's records meanwhile.
                const size_t available = jack_ringbuffer_read_space(input_.ring);
                if (available < sizeof record) break;
                jack_ringbuffer_peek(input_.ring, reinterpret_cast<char*>(&record), sizeof record);
                if (available < sizeof record + record.size) break;
                jack_ringbuffer_read_advance(input_.ring, sizeof record);
                bytes.resize(record.size);
                jack_ringbuffer_read(input_.ring, reinterpret_cast<char*>(bytes.data()), record.size);
                sink.received(bytes.data(), bytes.size(), stampOfJackTime(record.arrivalUs, clockOffsetUs_.load()));
            }
        }
    }

    jack_client_t* client_ = nullptr;
    std::atomic<bool> alive_{false};
    std::atomic<int64_t> clockOffsetUs_{0};
    std::atomic<uint64_t> changes_{0};  // ports, clients and connections that came or went, the server's end
    TimingCounters timing_;
    uint32_t lastMeasureMs_ = 0;  // sender only
    OutputSlot outputs_[kOutputPorts];
    InputSlot input_;
};

Session& session() {
    static Session instance;
    return instance;
}

class JackOutput final : public OutputConnection {
public:
    JackOutput(int slot, uint32_t generation, std::string device)
        : slot_(slot), generation_(generation), device_(std::move(device)) {}
    ~JackOutput() override { session().releaseOutput(slot_, generation_, device_); }
    bool lost() const override { return session().outputLost(slot_, generation_); }
    bool keepsPort() const override { return true; }
    bool reconnect() override { return session().reconnectOutput(slot_, generation_, device_); }
    void send(const uint8_t* bytes, size_t count, MidiStamp stamp) override {
        session().send(slot_, generation_, bytes, count, stamp);
    }

private:
    int slot_;
    uint32_t generation_;
    std::string device_;
};

class JackInput final : public InputConnection {
public:
    JackInput(uint32_t generation, std::string device) : generation_(generation), device_(std::move(device)) {}
    ~JackInput() override { session().releaseInput(generation_, device_); }
    bool lost() const override { return session().inputLost(generation_); }

private:
    uint32_t generation_;
    std::string device_;
};

class JackBackend final : public MidiBackend {
public:
    std::vector<std::string> outputNames() override { return session().ports(JackPortIsInput); }
    std::vector<std::string> inputNames() override { return session().ports(JackPortIsOutput); }
    std::unique_ptr<OutputConnection> openOutput(const std::string& name, PortRole role) override {
        uint32_t generation = 0;
        const int slot = int(role);
        if (!session().claimOutput(slot, name, generation, failure_)) return nullptr;
        return std::make_unique<JackOutput>(slot, generation, name);
    }
    std::unique_ptr<InputConnection> openInput(const std::string& name, InputSink& sink) override {
        uint32_t generation = 0;
        if (!session().claimInput(name, sink, generation, failure_)) return nullptr;
        return std::make_unique<JackInput>(generation, name);
    }
    std::string openFailure() const override { return failure_; }
    uint64_t deviceChanges() const override { return session().changes(); }
    bool ownConnections(std::vector<PortConnection>& connections) override { return session().connections(connections); }
    void restoreConnections(const std::vector<PortConnection>& remembered, std::vector<PortConnection>& absent) override {
        session().restore(remembered, absent);
    }
    void absentPeers(const std::vector<PortConnection>& connections, std::vector<PortConnection>& absent) override {
        session().absentPeers(connections, absent);
    }

private:
    std::string failure_;  // opens come one at a time (the device front's lock)
};

}  // namespace

std::vector<std::string> foreignPorts(const std::vector<std::string>& ports, const std::string& ownClient) {
    const std::string prefix = ownClient + ":";
    std::vector<std::string> result;
    for (const std::string& port : ports)
        if (port.compare(0, prefix.size(), prefix) != 0) result.push_back(port);
    return result;
}

std::string clientName() { return session().name(); }
uint32_t serverSampleRate() { return session().sampleRate(); }
OutputTiming outputTiming() { return session().timing(); }

MidiBackend& backend() {
    static JackBackend instance;
    return instance;
}

}  // namespace midi::jack
