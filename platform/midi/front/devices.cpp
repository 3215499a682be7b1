/*
 * Keeps the lists of MIDI devices that every backend offers and maps list indices to backend
 * connections behind small integer handles. outputCount and inputCount rebuild a list, so a device
 * index means something only against the latest listing, which the caps and open calls read. Open
 * devices sit in fixed atomic tables, so sending and input control find them without a lock, while
 * opening and closing claim and free slots under the handle lock. Bytes that arrive from a backend
 * pass through OpenInput, which parses them into short messages and system-exclusive buffers for
 * the caller's callback.
 */
#include "platform/midi/devices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/backend.h"

namespace midi {
namespace {

// A negative index is refused by caps, as any other out-of-range index is.
constexpr int kMapper = -1;

// One listed device: the backend that owns it and the name handed back to that backend on open.
struct DeviceEntry {
    MidiBackend* backend;
    std::string name;
};

// The callback and instance are used only by sendLong, to report a finished buffer; a null
// callback skips that report.
struct OpenOutput {
    std::unique_ptr<OutputConnection> connection;
    MidiCallback callback;
    uintptr_t instance;
};

// An open input: turns the backend's raw bytes into complete short messages and filled
// system-exclusive buffers for the device's callback.
class OpenInput final : public InputSink {
public:
    OpenInput(MidiHandle handle, MidiCallback callback, uintptr_t instance)
        : handle_(handle), callback_(callback), instance_(instance) {}

    // Filled by openInput after construction, because the backend takes this object as its sink
    // while opening.
    std::unique_ptr<InputConnection> connection;

    // Bytes that come before start() or after stop() are dropped whole; the mutex keeps parsing
    // apart from addBuffer, stop and reset on other threads.
    void received(const uint8_t* bytes, size_t count, MidiStamp arrival) override {
        std::lock_guard lock(mutex_);
        if (!started_) return;
        for (size_t i = 0; i < count; ++i) take(bytes[i], arrival);
    }

    // Refuses an unprepared buffer, a null or zero-length one, and a full ring; otherwise it
    // appends at the tail, e.g. first_ 62 with 3 queued writes slot (62+3)%64 = 1.
    bool addBuffer(MidiHeader& header) {
        if (!(header.flags & kHeaderPrepared) || !header.data || header.bufferLength == 0) return false;
        std::lock_guard lock(mutex_);
        if (queued_ == kMaxQueued) return false;
        header.flags = (header.flags & ~kHeaderDone) | kHeaderQueued;
        header.bytesRecorded = 0;
        queue_[(first_ + queued_++) % kMaxQueued] = &header;
        return true;
    }

    void start() {
        std::lock_guard lock(mutex_);
        started_ = true;
    }

    // Drops a partial message and running status but leaves queued buffers where they are, a
    // partly filled one included.
    void stop() {
        std::lock_guard lock(mutex_);
        started_ = false;
        clearParser();
    }

    // Unlike stop, it also marks every queued buffer done, oldest first, without calling the
    // callback, leaving the ring empty.
    void reset() {
        std::lock_guard lock(mutex_);
        started_ = false;
        clearParser();
        for (; queued_ > 0; --queued_, first_ = (first_ + 1) % kMaxQueued)
            queue_[first_]->flags = (queue_[first_]->flags & ~kHeaderQueued) | kHeaderDone;
    }

private:
    void clearParser() {
        runningStatus_ = 0;
        have_ = 0;
        inSysex_ = false;
    }

    // Status goes in the low byte, then data1 and data2: 0x90, 60, 100 packs to 0x643C90. Clearing
    // have_ lets the next data byte start a running-status message.
    void deliverShort(MidiStamp arrival) {
        uint32_t packed = message_[0] | uint32_t(message_[1]) << 8 | uint32_t(message_[2]) << 16;
        callback_(handle_, kInputShortData, instance_, packed, uintptr_t(arrival.us));
        have_ = 0;
    }

    // Fills the oldest queued buffer and hands it back at 0xF7 or when it is full, so a long
    // message spans several buffers; addBuffer's nonzero length keeps this write inside the
    // buffer.
    void storeSysex(uint8_t b, MidiStamp arrival) {
        if (queued_ == 0) return;  // no buffer queued: the byte is lost
        MidiHeader* header = queue_[first_];
        header->data[header->bytesRecorded++] = b;
        if (b == 0xF7 || header->bytesRecorded == header->bufferLength) handBack(arrival);
    }

    // An empty buffer stays queued, so a new 0xF0 after a finished message does not hand back an
    // unused buffer.
    void handBack(MidiStamp arrival) {
        if (queued_ == 0 || queue_[first_]->bytesRecorded == 0) return;
        MidiHeader* header = queue_[first_];
        first_ = (first_ + 1) % kMaxQueued;
        --queued_;
        header->flags = (header->flags & ~kHeaderQueued) | kHeaderDone;
        callback_(handle_, kInputLongData, instance_, reinterpret_cast<uintptr_t>(header), uintptr_t(arrival.us));
    }

    // The order of the checks matters: real-time bytes first, then the start of system exclusive,
    // then bytes inside it, then status and data bytes.
    void take(uint8_t b, MidiStamp arrival) {
        if (b >= 0xF8) {  // real-time bytes may come anywhere, even inside other messages
            // A real-time byte goes out alone and leaves a message in progress untouched: 0x90
            // 0xF8 0x3C 0x64 gives a tick, then the note-on.
            uint8_t saved[3] = {message_[0], message_[1], message_[2]};
            int savedHave = have_;
            message_[0] = b, message_[1] = message_[2] = 0;
            deliverShort(arrival);
            std::memcpy(message_, saved, 3);
            have_ = savedHave;
            return;
        }
        // A new start hands back the partly filled buffer of an unterminated message and cancels
        // running status.
        if (b == 0xF0) {
            handBack(arrival);
            inSysex_ = true;
            runningStatus_ = 0;
            have_ = 0;
            storeSysex(b, arrival);
            return;
        }
        if (inSysex_) {
            if (b < 0x80 || b == 0xF7) {
                storeSysex(b, arrival);
                if (b == 0xF7) inSysex_ = false;
                return;
            }
            inSysex_ = false;  // a status byte ends an unterminated message
            handBack(arrival);
        }
        // A stray end byte outside system exclusive is ignored.
        if (b == 0xF7) return;
        if (b >= 0x80) {
            // Only channel statuses become running status; system common ones clear it, so data
            // bytes that follow them without a new status are dropped.
            runningStatus_ = b < 0xF0 ? b : 0;
            message_[0] = b, message_[1] = message_[2] = 0;
            have_ = 1;
            need_ = int(shortMessageLength(b));
            // One-byte statuses such as 0xF6 go out at once.
            if (have_ == need_) deliverShort(arrival);
            return;
        }
        // Running status: after 0x90 0x3C 0x64, the bytes 0x3E 0x64 make a second note-on with
        // status 0x90.
        if (have_ == 0) {
            if (!runningStatus_) return;  // data without a status
            message_[0] = runningStatus_, message_[1] = message_[2] = 0;
            have_ = 1;
            need_ = int(shortMessageLength(runningStatus_));
        }
        message_[have_++] = b;
        if (have_ == need_) deliverShort(arrival);
    }

    std::mutex mutex_;
    MidiHandle handle_;
    MidiCallback callback_;
    uintptr_t instance_;
    bool started_ = false;
    // Buffers queued for system exclusive, in order: a fixed ring, so that queueing one
    // again from the engine never allocates.
    static constexpr size_t kMaxQueued = 64;
    MidiHeader* queue_[kMaxQueued] = {};
    // Ring index of the oldest queued buffer, the one storeSysex fills.
    size_t first_ = 0;
    size_t queued_ = 0;
    uint8_t runningStatus_ = 0;
    uint8_t message_[3] = {};
    // Bytes collected for the short message in progress, status included; 0 when none is in
    // progress.
    int have_ = 0;
    // Full length of that message, from shortMessageLength.
    int need_ = 0;
    bool inSysex_ = false;
};

// The device lists, and opening and closing, lock; looking up an open handle does not, so
// that sending never waits for a device being opened (a JACK connection, a SoundFont
// loading). A handle is closed only when nobody sends on it any more.
constexpr size_t kMaxHandles = 64;
// Guards both device lists and lastFailure; the open calls hold it across the backend's open.
std::mutex devicesMutex;
// Guards only the two arrays of taken slots.
std::mutex handlesMutex;
std::vector<DeviceEntry> outputDevices;
std::vector<DeviceEntry> inputDevices;
std::atomic<OpenOutput*> openOutputs[kMaxHandles];  // index = handle - 1
std::atomic<OpenInput*> openInputs[kMaxHandles];
bool outputSlotTaken[kMaxHandles];
std::string lastFailure;  // under devicesMutex
constexpr char kNotListed[] = "The device is not in the list any more: open MIDI Setup to list the devices again.";
constexpr char kNoHandle[] = "Too many devices are open: close one first.";
bool inputSlotTaken[kMaxHandles];

// Runs outside devicesMutex; names are sorted within each backend, while backends keep
// midiBackends order.
std::vector<DeviceEntry> listDevices(bool outputs) {
    std::vector<DeviceEntry> list;
    for (MidiBackend* backend : midiBackends()) {
        std::vector<std::string> names = outputs ? backend->outputNames() : backend->inputNames();
        std::sort(names.begin(), names.end());
        for (std::string& name : names) list.push_back({backend, std::move(name)});
    }
    return list;
}

// caps is value-initialized first, so a name cut at kProductNameLength-1 bytes keeps its
// terminating zero.
bool caps(const std::vector<DeviceEntry>& list, int device, MidiDeviceCaps& caps) {
    if (device == kMapper || device < 0 || device >= int(list.size())) return false;
    caps = MidiDeviceCaps{};
    std::strncpy(caps.productName, list[device].name.c_str(), kProductNameLength - 1);
    return true;
}

// A free handle, 0 when all are taken.
MidiHandle takeHandle(bool (&taken)[kMaxHandles]) {
    // Slot i gives handle i+1, keeping 0 free to mean failure; the lowest free slot is reused
    // first.
    std::lock_guard lock(handlesMutex);
    for (size_t i = 0; i < kMaxHandles; ++i)
        if (!taken[i]) {
            taken[i] = true;
            return MidiHandle(i + 1);
        }
    return 0;
}

// The handle must lie in 1..kMaxHandles; callers pass one they took or found in a table.
void giveBackHandle(bool (&taken)[kMaxHandles], MidiHandle handle) {
    std::lock_guard lock(handlesMutex);
    taken[handle - 1] = false;
}

// Handle 0, any handle above the table and any closed slot give nullptr.
template <typename T>
T* lookup(std::atomic<T*> (&table)[kMaxHandles], MidiHandle handle) {
    if (handle == 0 || handle > kMaxHandles) return nullptr;
    return table[handle - 1].load(std::memory_order_acquire);
}

// The exchange lets only one closer get the object and destroy it; a second close of the same
// handle finds nullptr.
template <typename T>
std::unique_ptr<T> takeOut(std::atomic<T*> (&table)[kMaxHandles], MidiHandle handle) {
    if (handle == 0 || handle > kMaxHandles) return nullptr;
    return std::unique_ptr<T>(table[handle - 1].exchange(nullptr, std::memory_order_acq_rel));
}

}  // namespace

// Replaces the output list, so indices given to outputCaps and openOutput refer to this listing.
int outputCount() {
    std::vector<DeviceEntry> list = listDevices(true);
    std::lock_guard lock(devicesMutex);
    outputDevices = std::move(list);
    return int(outputDevices.size());
}

bool outputCaps(int device, MidiDeviceCaps& result) {
    std::lock_guard lock(devicesMutex);
    return caps(outputDevices, device, result);
}

int inputCount() {
    std::vector<DeviceEntry> list = listDevices(false);
    std::lock_guard lock(devicesMutex);
    inputDevices = std::move(list);
    return int(inputDevices.size());
}

bool inputCaps(int device, MidiDeviceCaps& result) {
    std::lock_guard lock(devicesMutex);
    return caps(inputDevices, device, result);
}

// A sum over the backends, so a change in any one of them changes the result.
uint64_t deviceChanges() {
    uint64_t changes = 0;
    for (MidiBackend* backend : midiBackends()) changes += backend->deviceChanges();
    return changes;
}

bool ownConnections(std::vector<PortConnection>& connections) {
    connections.clear();
    bool told = false;
    // The backend call comes before ||, so every backend is asked even after one has reported.
    for (MidiBackend* backend : midiBackends()) told = backend->ownConnections(connections) || told;
    return told;
}

std::vector<PortConnection> restoreConnections(const std::vector<PortConnection>& remembered) {
    std::vector<PortConnection> absent;
    for (MidiBackend* backend : midiBackends()) backend->restoreConnections(remembered, absent);
    return absent;
}

std::vector<PortConnection> absentPeers(const std::vector<PortConnection>& connections) {
    std::vector<PortConnection> absent;
    for (MidiBackend* backend : midiBackends()) backend->absentPeers(connections, absent);
    return absent;
}

// Sets the flags outright, dropping any done or queued flag left from earlier use.
void prepareHeader(MidiHeader& header) { header.flags = kHeaderPrepared; }
// With the prepared flag gone, addInputBuffer and sendLong refuse the header until it is prepared
// again.
void unprepareHeader(MidiHeader& header) { header.flags = 0; }

// The connection is made before a handle is taken; when no handle is free, it is destroyed on
// return.
MidiHandle openOutput(int device, PortRole role, MidiCallback callback, uintptr_t instance) {
    std::lock_guard lock(devicesMutex);
    if (device < 0 || device >= int(outputDevices.size())) {
        lastFailure = kNotListed;
        return 0;
    }
    const DeviceEntry& entry = outputDevices[device];
    std::unique_ptr<OutputConnection> connection = entry.backend->openOutput(entry.name, role);
    if (!connection) {
        lastFailure = entry.backend->openFailure();
        return 0;
    }
    const MidiHandle handle = takeHandle(outputSlotTaken);
    if (!handle) {
        lastFailure = kNoHandle;
        return 0;
    }
    // Stored last, once complete, with release, so a lookup that sees the pointer sees the whole
    // object.
    openOutputs[handle - 1].store(new OpenOutput{std::move(connection), callback, instance}, std::memory_order_release);
    return handle;
}

// Sends only as many bytes as the status needs: 0xC0 sends two, and a data byte as status is
// refused.
bool sendShort(MidiHandle handle, uint8_t status, uint8_t data1, uint8_t data2, MidiStamp stamp) {
    OpenOutput* output = lookup(openOutputs, handle);
    if (!output || status < 0x80) return false;
    const uint8_t bytes[3] = {status, data1, data2};
    output->connection->send(bytes, shortMessageLength(status), stamp);
    return true;
}

// Sends the whole bufferLength, not bytesRecorded, and reports completion before it returns.
bool sendLong(MidiHandle handle, MidiHeader& header, MidiStamp stamp) {
    OpenOutput* output = lookup(openOutputs, handle);
    if (!output || !(header.flags & kHeaderPrepared) || !header.data) return false;
    header.flags &= ~kHeaderDone;
    output->connection->send(header.data, header.bufferLength, stamp);
    header.flags |= kHeaderDone;  // the backend keeps its own copy
    if (output->callback)
        output->callback(handle, kOutputDone, output->instance, reinterpret_cast<uintptr_t>(&header), 0);
    return true;
}

void closeOutput(MidiHandle handle) {
    // The taken-out object is destroyed at the end of this condition, so the connection closes
    // before the handle can be reused.
    if (!takeOut(openOutputs, handle)) return;
    giveBackHandle(outputSlotTaken, handle);
}

bool outputLost(MidiHandle handle) {
    OpenOutput* output = lookup(openOutputs, handle);
    return output && output->connection->lost();
}

bool outputKeepsPort(MidiHandle handle) {
    OpenOutput* output = lookup(openOutputs, handle);
    return output && output->connection->keepsPort();
}

bool reconnectOutput(MidiHandle handle) {
    // Unlike the other lookups it takes devicesMutex, so a reconnect cannot overlap an open.
    std::lock_guard lock(devicesMutex);
    OpenOutput* output = lookup(openOutputs, handle);
    return output && output->connection->reconnect();
}

MidiHandle openInput(int device, MidiCallback callback, uintptr_t instance) {
    std::lock_guard lock(devicesMutex);
    // A null callback is refused with the not-listed message as well.
    if (device < 0 || device >= int(inputDevices.size()) || !callback) {
        lastFailure = kNotListed;
        return 0;
    }
    const DeviceEntry& entry = inputDevices[device];
    // Unlike outputs, the handle is taken first because the sink needs it for its callbacks; it is
    // given back if the backend refuses.
    const MidiHandle handle = takeHandle(inputSlotTaken);
    if (!handle) {
        lastFailure = kNoHandle;
        return 0;
    }
    auto input = std::make_unique<OpenInput>(handle, callback, instance);
    input->connection = entry.backend->openInput(entry.name, *input);
    if (!input->connection) {
        giveBackHandle(inputSlotTaken, handle);
        lastFailure = entry.backend->openFailure();
        return 0;
    }
    openInputs[handle - 1].store(input.release(), std::memory_order_release);
    return handle;
}

bool addInputBuffer(MidiHandle handle, MidiHeader& header) {
    OpenInput* input = lookup(openInputs, handle);
    return input && input->addBuffer(header);
}

bool startInput(MidiHandle handle) {
    OpenInput* input = lookup(openInputs, handle);
    if (!input) return false;
    input->start();
    return true;
}

void stopInput(MidiHandle handle) {
    if (OpenInput* input = lookup(openInputs, handle)) input->stop();
}

void resetInput(MidiHandle handle) {
    if (OpenInput* input = lookup(openInputs, handle)) input->reset();
}

void closeInput(MidiHandle handle) {
    std::unique_ptr<OpenInput> closing = takeOut(openInputs, handle);
    if (!closing) return;
    closing->connection.reset();  // deliveries end here, before the sink goes
    giveBackHandle(inputSlotTaken, handle);
}

bool inputLost(MidiHandle handle) {
    OpenInput* input = lookup(openInputs, handle);
    return input && input->connection->lost();
}

// Message of the latest failed open; a successful open does not clear it.
std::string openFailure() {
    std::lock_guard lock(devicesMutex);
    return lastFailure;
}

// Real-time and system-exclusive status bytes count as one, 0xF2 as three, 0xF1 and 0xF3 as two,
// program change and channel pressure as two, other channel messages as three.
size_t shortMessageLength(uint8_t status) {
    if (status >= 0xF8) return 1;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7:
        return 1;
    default:
        return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    }
}

}  // namespace midi
