/*
 * Connects the program to the ALSA sequencer through one process-wide Session, which opens the
 * sequencer lazily on the first listing or claim that needs it. Opening makes two output ports,
 * one timestamped input port, a hidden port for system announcements and a named queue, then
 * starts a reader thread. AlsaBackend turns device names into claims on that session, and the
 * AlsaOutput and AlsaInput objects it returns hold a claim until their destructors release it. The
 * session's public mutex serialises listing and connecting; sinkMutex_ alone guards the input sink
 * shared with the reader thread, and send takes neither lock.
 */
#include "platform/midi/alsa/alsa_backend.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/alsa/alsa_events.h"
#include "platform/midi/alsa/alsa_ports.h"
#include "platform/midi/module/sound_client_name.h"
#include "platform/midi/module/sound_clock.h"
#include "platform/midi/numbered_names.h"

namespace midi::alsa {
namespace {

constexpr char kClientName[] = "Tavelo";
// Indexed by the int value of a PortRole; outputPorts_ and outputUsed_ use the same index.
constexpr const char* kOutputPortNames[] = {"Port A", "Port B"};
constexpr int kOutputPorts = 2;
constexpr char kInputPortName[] = "Input";
constexpr char kAnnouncePortName[] = "Announcements";
// The reader's poll timeout, which also bounds how long closeSequencer waits for the reader to
// notice stopReading_.
constexpr int kPollMs = 50;
// Events the sequencer holds for us until their time: a dense song keeps a few hundred
// waiting within the output latency; room for several times that.
constexpr int kOutputPoolEvents = 2000;

// Installed as the ALSA library's error handler so its diagnostics are discarded rather than
// printed.
void quiet(const char*, int, const char*, int, const char*, ...) {}

struct Address {
    int client;
    int port;
};

class Session {
public:
    ~Session() { closeSequencer(); }

    std::mutex mutex;

    // Listing opens the sequencer if it is not open yet, so a failed open is retried here each
    // time; the result is empty while it cannot be opened.
    std::vector<std::string> names(bool outputs) {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        if (!sequencer()) return result;
        for (const OfferedPort& port : offeredPorts(outputs)) result.push_back(port.name);
        return result;
    }

    // The role's own port connects to the device, whatever the other port has. False when
    // the port is in use or the connection fails.
    bool claimOutput(int index, const std::string& device, Address& target, std::string& failure) {
        std::lock_guard lock(mutex);
        // The device is looked up before the in-use check, so a missing device is reported even
        // when the port is already taken.
        if (!found(device, true, target, failure)) return false;
        if (outputUsed_[index]) {
            failure = std::string("This program's ALSA ") + kOutputPortNames[index] + " is in use already.";
            return false;
        }
        const int result = snd_seq_connect_to(seq_, outputPorts_[index], target.client, target.port);
        if (result < 0) {
            failure = refusal(result);
            return false;
        }
        // The port counts as used only after the subscription succeeds, so a failed claim leaves
        // it free.
        outputUsed_[index] = true;
        return true;
    }

    // The device is back after it went away, perhaps as another client number: the port went
    // on playing to its other subscribers meanwhile.
    bool reconnectOutput(int index, const std::string& device, Address& target) {
        std::lock_guard lock(mutex);
        Address back{};
        // Unlike a claim, this does not reopen a closed sequencer and leaves outputUsed_ as it is;
        // target changes only when the new connection succeeds.
        if (!seq_ || !find(device, true, back)) return false;
        if (snd_seq_connect_to(seq_, outputPorts_[index], back.client, back.port) < 0) return false;
        target = back;
        return true;
    }

    void releaseOutput(int index, Address target) {
        std::lock_guard lock(mutex);
        if (seq_) snd_seq_disconnect_to(seq_, outputPorts_[index], target.client, target.port);
        // The flag is cleared even when the sequencer is closed or the disconnect fails.
        outputUsed_[index] = false;
    }

    // One sender at a time (the library's engine). The client does not block: when the
    // sequencer's output pool is full the message is dropped and counted.
    void send(int index, const uint8_t* bytes, size_t count, MidiStamp stamp) {
        if (!seq_ || !encoder_) return;
        snd_seq_event_t event;
        const int port = outputPorts_[index];
        // When the bytes do not form an event, the message is skipped without being counted as
        // dropped.
        if (!scheduledEvent(encoder_.get(), bytes, count, stamp, queue_, queueStartMs_, port, event)) return;
        // The client was opened non-blocking, so a full output pool makes this call fail at once
        // instead of waiting.
        if (snd_seq_event_output_direct(seq_, &event) < 0) dropped_.fetch_add(1, std::memory_order_relaxed);
    }

    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // A running count of announcements; callers notice device changes by comparing it with a value
    // read earlier.
    uint64_t changes() const { return changes_.load(); }

    // The sink is called on the sequencer's reader thread.
    bool claimInput(const std::string& device, InputSink& sink, Address& source, std::string& failure) {
        std::lock_guard lock(mutex);
        if (!found(device, false, source, failure)) return false;
        // The lock order is mutex first, then sinkMutex_, here and in releaseInput; the reader
        // takes only sinkMutex_.
        std::lock_guard sinkLock(sinkMutex_);
        // Only one input can be open at a time, whatever device it uses.
        if (sink_) {
            failure = "This program's ALSA input is in use already.";
            return false;
        }
        const int result = snd_seq_connect_from(seq_, inputPort_, source.client, source.port);
        if (result < 0) {
            failure = refusal(result);
            return false;
        }
        sink_ = &sink;
        return true;
    }

    void releaseInput(Address source) {
        std::lock_guard lock(mutex);
        {
            std::lock_guard sinkLock(sinkMutex_);  // the sink is not used after this
            sink_ = nullptr;
        }
        // The sink is cleared before unsubscribing, so no event that is still in flight can reach
        // the departing sink.
        if (seq_) snd_seq_disconnect_from(seq_, inputPort_, source.client, source.port);
    }

private:
    snd_seq_t* sequencer() {
        if (!seq_) openSequencer();  // a sequencer loaded later is found at the next listing
        return seq_;
    }

    static std::string refusal(int result) {
        return std::string("ALSA refused the connection: ") + snd_strerror(result) +
               ". Open MIDI Setup to list the devices again.";
    }

    // The sequencer and the device's address, or the reason why not.
    bool found(const std::string& device, bool output, Address& address, std::string& failure) {
        // openResult_ holds the code from the most recent attempt to open.
        if (!sequencer()) {
            failure = std::string("The ALSA sequencer cannot be opened: ") + snd_strerror(openResult_) +
                      ". Load the snd-seq kernel module, or choose another device.";
            return false;
        }
        if (find(device, output, address)) return true;
        failure = "The ALSA port is not there any more: plug the device in, or start the program that offers it.";
        return false;
    }

    void openSequencer() {
        // Set before opening, so errors raised while opening are silenced too.
        snd_lib_error_set_handler(quiet);
        openResult_ = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        if (openResult_ < 0) {
            seq_ = nullptr;
            return;
        }
        snd_seq_set_client_name(seq_, soundClientName(kClientName).c_str());
        // Enlarges the pool of events waiting in the sequencer; send's drop count rises when this
        // pool is full.
        snd_seq_set_client_pool_output(seq_, kOutputPoolEvents);
        ownClient_ = snd_seq_client_id(seq_);
        queue_ = snd_seq_alloc_named_queue(seq_, kClientName);
        encoder_ = makeParser();
        // On failure seq_ ends up null, so the next listing or claim tries to open again from
        // scratch.
        if (queue_ < 0 || !encoder_) {
            closeSequencer();
            return;
        }
        const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
        for (int i = 0; i < kOutputPorts; ++i)
            outputPorts_[i] = snd_seq_create_simple_port(seq_, kOutputPortNames[i],
                                                         SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, type);
        // What arrives is stamped by the sequencer with our queue's real time.
        snd_seq_port_info_t* input = nullptr;
        snd_seq_port_info_alloca(&input);
        snd_seq_port_info_set_name(input, kInputPortName);
        snd_seq_port_info_set_capability(input, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
        snd_seq_port_info_set_type(input, type);
        snd_seq_port_info_set_timestamping(input, 1);
        snd_seq_port_info_set_timestamp_real(input, 1);
        snd_seq_port_info_set_timestamp_queue(input, queue_);
        inputPort_ = snd_seq_create_port(seq_, input) < 0 ? -1 : snd_seq_port_info_get_port(input);
        // The system's announcements of clients and ports coming and going, to a port of
        // our own that other programs do not see.
        announcePort_ = snd_seq_create_simple_port(seq_, kAnnouncePortName,
                                                   SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                   SND_SEQ_PORT_TYPE_APPLICATION);
        // The port is subscribed to the system announcements only when it was created.
        if (announcePort_ >= 0)
            snd_seq_connect_from(seq_, announcePort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        // Draining pushes the queue's start request to the sequencer now; queueStartMs_ is read
        // right after, so queue time zero lines up with this reading of the sound clock for both
        // send stamps and arrival times.
        snd_seq_start_queue(seq_, queue_, nullptr);
        snd_seq_drain_output(seq_);
        queueStartMs_ = soundClockMs();
        stopReading_.store(false);
        // Started last, once every port, the queue and the start time are in place for read().
        reader_ = std::thread([this] { read(); });
    }

    void closeSequencer() {
        // The flag is set before the join; the reader sees it within one poll timeout. A sequencer
        // that never opened leaves nothing further to free.
        stopReading_.store(true);
        if (reader_.joinable()) reader_.join();
        if (!seq_) return;
        if (queue_ >= 0) snd_seq_free_queue(seq_, queue_);
        snd_seq_close(seq_);
        seq_ = nullptr;
        queue_ = -1;
    }

    // Passing -1 to the query calls starts at the first client and, for each client, at its first
    // port; every port of every client is visited.
    void forEachPort(const std::function<void(const SeqPort&)>& visit) {
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq_, client) >= 0) {
            snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq_, port) >= 0)
                visit(SeqPort{snd_seq_port_info_get_client(port), snd_seq_port_info_get_port(port),
                              snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port),
                              snd_seq_port_info_get_capability(port), snd_seq_port_info_get_type(port)});
        }
    }

    struct OfferedPort {
        Address address;
        std::string name;  // numbered where two are named alike
    };

    // The ports offered as outputs or inputs, in the sequencer's order, which numbers the
    // ports of identical interfaces.
    std::vector<OfferedPort> offeredPorts(bool output) {
        std::vector<OfferedPort> ports;
        std::vector<std::string> names;
        forEachPort([&](const SeqPort& port) {
            if (!(output ? offeredAsOutput(port, ownClient_) : offeredAsInput(port, ownClient_))) return;
            ports.push_back({{port.client, port.port}, {}});
            names.push_back(deviceName(port));
        });
        names = numberedNames(names);
        for (size_t i = 0; i < ports.size(); ++i) ports[i].name = names[i];
        return ports;
    }

    // Matches the numbered name exactly and takes the first hit; a port's number can change when
    // an identical interface appears or goes away.
    bool find(const std::string& device, bool output, Address& address) {
        for (const OfferedPort& port : offeredPorts(output))
            if (port.name == device) {
                address = port.address;
                return true;
            }
        return false;
    }

    // The reader thread, from the sequencer's opening to its closing: announcements are
    // counted as device changes, events for our Input port go to the open input, stamped on
    // arrival.
    void read() {
        // The reader's own parser, kept apart from encoder_ so the two threads never share parser
        // state.
        MidiEventParser decoder = makeParser();
        // The descriptors are fetched once, when the thread starts.
        std::vector<pollfd> fds(size_t(snd_seq_poll_descriptors_count(seq_, POLLIN)));
        snd_seq_poll_descriptors(seq_, fds.data(), unsigned(fds.size()), POLLIN);
        uint8_t bytes[kLongestEvent];
        while (!stopReading_.load()) {
            // A timeout or error only loops back to check the stop flag.
            if (poll(fds.data(), fds.size(), kPollMs) <= 0) continue;
            snd_seq_event_t* event = nullptr;
            // With the non-blocking client this returns a negative value once nothing is left to
            // read; the event belongs to the library's input buffer.
            while (snd_seq_event_input(seq_, &event) >= 0 && event) {
                if (announcesDeviceChange(*event))
                    changes_.fetch_add(1);
                else if (event->dest.port == inputPort_ && decoder)
                    deliver(*event, decoder.get(), bytes);
                // Checks only what is already buffered, without fetching from the sequencer; when
                // nothing is left the thread goes back to poll.
                if (snd_seq_event_input_pending(seq_, 0) == 0) break;
            }
        }
    }

    // Holding sinkMutex_ during delivery means releaseInput waits until any delivery in progress
    // has ended.
    void deliver(const snd_seq_event_t& event, snd_midi_event_t* decoder, uint8_t (&bytes)[kLongestEvent]) {
        std::lock_guard lock(sinkMutex_);
        if (!sink_) return;
        const MidiStamp arrival = arrivalWithinMs(arrivalMs(event));
        const size_t count = decodeEvent(decoder, event, bytes, sizeof bytes);
        // Events that decode to no bytes are not passed on.
        if (count) sink_->received(bytes, count, arrival);
    }

    // The queue's time at which the event reached our input port; now when it has none.
    uint32_t arrivalMs(const snd_seq_event_t& event) const {
        // Only a real-time stamp from our own queue is trusted; tick stamps or stamps from other
        // queues fall back to the current sound clock.
        const bool realTime = (event.flags & SND_SEQ_TIME_STAMP_MASK) == SND_SEQ_TIME_STAMP_REAL;
        const bool stamped = event.queue == queue_ && realTime;
        if (!stamped) return soundClockMs();
        return msOfQueueTime({event.time.time.tv_sec, event.time.time.tv_nsec}, queueStartMs_);
    }

    snd_seq_t* seq_ = nullptr;
    int openResult_ = 0;
    int ownClient_ = -1;
    int outputPorts_[kOutputPorts] = {-1, -1};
    bool outputUsed_[kOutputPorts] = {false, false};
    int inputPort_ = -1;
    int queue_ = -1;
    uint32_t queueStartMs_ = 0;
    MidiEventParser encoder_;
    int announcePort_ = -1;
    std::thread reader_;
    std::atomic<bool> stopReading_{false};
    std::atomic<uint64_t> changes_{0};
    std::mutex sinkMutex_;
    InputSink* sink_ = nullptr;  // the open input's, under sinkMutex_
    std::atomic<uint64_t> dropped_{0};
};

// Built on first use and destroyed at program exit, which closes the sequencer and joins the
// reader thread.
Session& session() {
    static Session instance;
    return instance;
}

class AlsaOutput final : public OutputConnection {
public:
    AlsaOutput(int index, Address target, std::string device)
        : index_(index), target_(target), device_(std::move(device)) {}
    ~AlsaOutput() override { session().releaseOutput(index_, target_); }
    void send(const uint8_t* bytes, size_t count, MidiStamp stamp) override {
        session().send(index_, bytes, count, stamp);
    }
    bool keepsPort() const override { return true; }
    // On success target_ becomes the new address, so the destructor disconnects the address
    // actually in use.
    bool reconnect() override { return session().reconnectOutput(index_, device_, target_); }

private:
    int index_;
    Address target_;
    std::string device_;
};

class AlsaInput final : public InputConnection {
public:
    explicit AlsaInput(Address source) : source_(source) {}
    ~AlsaInput() override { session().releaseInput(source_); }

private:
    Address source_;
};

class AlsaBackend final : public MidiBackend {
public:
    std::vector<std::string> outputNames() override { return session().names(true); }
    std::vector<std::string> inputNames() override { return session().names(false); }
    // The role's int value chooses the port, 0 for Port A and 1 for Port B.
    std::unique_ptr<OutputConnection> openOutput(const std::string& name, PortRole role) override {
        Address target{};
        const int index = int(role);
        // On failure the reason stays in failure_ for openFailure; a later successful open does
        // not clear it.
        if (!session().claimOutput(index, name, target, failure_)) return nullptr;
        return std::make_unique<AlsaOutput>(index, target, name);
    }
    std::unique_ptr<InputConnection> openInput(const std::string& name, InputSink& sink) override {
        Address source{};
        if (!session().claimInput(name, sink, source, failure_)) return nullptr;
        return std::make_unique<AlsaInput>(source);
    }
    std::string openFailure() const override { return failure_; }
    uint64_t deviceChanges() const override { return session().changes(); }

private:
    std::string failure_;  // opens come one at a time (the device front's lock)
};

}  // namespace

// A single backend shared by all callers, constructed on first use.
MidiBackend& backend() {
    static AlsaBackend instance;
    return instance;
}

// Messages the sequencer refused because its output pool was full.
uint64_t droppedMessages() { return session().dropped(); }

}  // namespace midi::alsa
