/*
 * Keeps one numbering of devices across all backends, and the tables of open outputs and inputs
 * behind MidiHandle values. A count call gathers every backend's names and stores that snapshot,
 * which caps and open then index. Open connections sit in tables where the slot index is the
 * handle minus one. Closing moves an entry out under the lock and destroys it afterwards. Input
 * bytes from a backend pass through OpenInput, which rebuilds complete short messages and fills
 * queued system-exclusive headers before calling the device's callback.
 */
#include "platform/midi/devices.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/backend.h"

namespace midi {
namespace {

// Device number reserved for the mapper; caps rejects it before the range check.
constexpr int kMapper = -1;

struct DeviceEntry {
    MidiBackend* backend;
    std::string name;
};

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

    std::unique_ptr<InputConnection> connection;

    // Runs on the backend's delivery side; mutex_ orders it against addBuffer, start, stop and
    // reset, and the device callback runs while mutex_ is held.
    void received(const uint8_t* bytes, size_t count, uint32_t stampMs) override {
        std::lock_guard lock(mutex_);
        // Bytes arriving before start or after stop are dropped, not buffered.
        if (!started_) return;
        for (size_t i = 0; i < count; ++i) take(bytes[i], stampMs);
    }

    bool addBuffer(MidiHeader& header) {
        // Only a prepared header with storage and nonzero length is accepted; queueing clears Done
        // and restarts its fill at byte 0.
        if (!(header.flags & kHeaderPrepared) || !header.data || header.bufferLength == 0) return false;
        std::lock_guard lock(mutex_);
        header.flags = (header.flags & ~kHeaderDone) | kHeaderQueued;
        header.bytesRecorded = 0;
        queue_.push_back(&header);
        return true;
    }

    void start() {
        std::lock_guard lock(mutex_);
        started_ = true;
    }

    void stop() {
        std::lock_guard lock(mutex_);
        started_ = false;
        clearParser();
    }

    void reset() {
        std::lock_guard lock(mutex_);
        started_ = false;
        clearParser();
        // Every queued header leaves the queue here, empty or part filled; bytesRecorded keeps
        // whatever was stored.
        for (MidiHeader* header : queue_) header->flags = (header->flags & ~kHeaderQueued) | kHeaderDone;
        queue_.clear();
    }

private:
    void clearParser() {
        runningStatus_ = 0;
        have_ = 0;
        inSysex_ = false;
    }

    void deliverShort(uint32_t stampMs) {
        // Example: 0x90 0x3C 0x64 packs to 0x643C90; unused data bytes stay 0.
        uint32_t packed = message_[0] | uint32_t(message_[1]) << 8 | uint32_t(message_[2]) << 16;
        callback_(handle_, kInputShortData, instance_, packed, stampMs);
        have_ = 0;
    }

    void storeSysex(uint8_t b, uint32_t stampMs) {
        if (queue_.empty()) return;  // no buffer queued: the byte is lost
        MidiHeader* header = queue_.front();
        // A header is handed back as soon as bytesRecorded reaches bufferLength, so the front
        // header always has room for this byte.
        header->data[header->bytesRecorded++] = b;
        if (b == 0xF7 || header->bytesRecorded == header->bufferLength) handBack(stampMs);
    }

    void handBack(uint32_t stampMs) {
        // An empty front header stays queued, so a status byte right after a handed-back buffer
        // hands back nothing.
        if (queue_.empty() || queue_.front()->bytesRecorded == 0) return;
        MidiHeader* header = queue_.front();
        queue_.pop_front();
        header->flags = (header->flags & ~kHeaderQueued) | kHeaderDone;
        callback_(handle_, kInputLongData, instance_, reinterpret_cast<uintptr_t>(header), stampMs);
    }

    void take(uint8_t b, uint32_t stampMs) {
        if (b >= 0xF8) {  // real-time bytes may come anywhere, even inside other messages
            // The half-built message is saved and restored around the real-time byte; for 0x90
            // 0x3C 0xF8 0x64, 0xF8 is delivered first and then the whole note-on.
            uint8_t saved[3] = {message_[0], message_[1], message_[2]};
            int savedHave = have_;
            message_[0] = b, message_[1] = message_[2] = 0;
            deliverShort(stampMs);
            std::memcpy(message_, saved, 3);
            have_ = savedHave;
            return;
        }
        if (b == 0xF0) {
            // A new 0xF0 first hands back any buffer holding an unterminated message, so each
            // message starts in a fresh header.
            handBack(stampMs);
            inSysex_ = true;
            // System exclusive cancels running status, so data bytes after it need a new status
            // byte.
            runningStatus_ = 0;
            have_ = 0;
            storeSysex(b, stampMs);
            return;
        }
        if (inSysex_) {
            if (b < 0x80 || b == 0xF7) {
                storeSysex(b, stampMs);
                if (b == 0xF7) inSysex_ = false;
                return;
            }
            // After leaving system exclusive, the status byte goes on to the short-message path
            // below.
            inSysex_ = false;  // a status byte ends an unterminated message
            handBack(stampMs);
        }
        // A 0xF7 outside system exclusive is ignored.
        if (b == 0xF7) return;
        if (b >= 0x80) {
            // Only channel statuses (below 0xF0) set running status; system common statuses clear
            // it, and one-byte ones such as 0xF6 are delivered at once.
            runningStatus_ = b < 0xF0 ? b : 0;
            message_[0] = b, message_[1] = message_[2] = 0;
            have_ = 1;
            need_ = int(shortMessageLength(b));
            if (have_ == need_) deliverShort(stampMs);
            return;
        }
        // Data after a complete message reuses the last channel status; 0x90 0x3C 0x64 0x3E 0x64
        // delivers two note-ons.
        if (have_ == 0) {
            if (!runningStatus_) return;  // data without a status
            message_[0] = runningStatus_, message_[1] = message_[2] = 0;
            have_ = 1;
            need_ = int(shortMessageLength(runningStatus_));
        }
        message_[have_++] = b;
        if (have_ == need_) deliverShort(stampMs);
    }

    std::mutex mutex_;
    MidiHandle handle_;
    MidiCallback callback_;
    uintptr_t instance_;
    bool started_ = false;
    std::deque<MidiHeader*> queue_;
    uint8_t runningStatus_ = 0;
    uint8_t message_[3] = {};
    int have_ = 0;
    int need_ = 0;
    bool inSysex_ = false;
};

// Lists, outputs and inputs lock apart, so that an input callback may send.
std::mutex devicesMutex;
std::mutex outputsMutex;
std::mutex inputsMutex;
std::vector<DeviceEntry> outputDevices;
std::vector<DeviceEntry> inputDevices;
std::vector<std::unique_ptr<OpenOutput>> openOutputs;  // index = handle - 1
// The same slot scheme as openOutputs.
std::vector<std::unique_ptr<OpenInput>> openInputs;

// The backends are queried without devicesMutex; callers take that lock only to install the
// result.
std::vector<DeviceEntry> listDevices(bool outputs) {
    std::vector<DeviceEntry> list;
    for (MidiBackend* backend : midiBackends()) {
        std::vector<std::string> names = outputs ? backend->outputNames() : backend->inputNames();
        // Names are sorted within each backend only, so each backend's devices stay together in
        // midiBackends order.
        std::sort(names.begin(), names.end());
        for (std::string& name : names) list.push_back({backend, std::move(name)});
    }
    return list;
}

bool caps(const std::vector<DeviceEntry>& list, int device, MidiDeviceCaps& caps) {
    if (device == kMapper || device < 0 || device >= int(list.size())) return false;
    caps = MidiDeviceCaps{};
    // Copying at most kProductNameLength - 1 bytes into the zeroed caps keeps the last byte 0, so
    // a long name is cut but stays terminated.
    std::strncpy(caps.productName, list[device].name.c_str(), kProductNameLength - 1);
    return true;
}

template <typename T>
MidiHandle addHandle(std::vector<std::unique_ptr<T>>& table, std::unique_ptr<T> entry) {
    // The lowest free slot is reused, so a closed handle's number is given out again; otherwise a
    // slot is appended.
    auto freeSlot = std::find(table.begin(), table.end(), nullptr);
    if (freeSlot == table.end()) freeSlot = table.insert(table.end(), nullptr);
    *freeSlot = std::move(entry);
    return MidiHandle(freeSlot - table.begin() + 1);
}

template <typename T>
T* lookup(std::vector<std::unique_ptr<T>>& table, MidiHandle handle) {
    // Handle 0, a number past the table and a closed slot all give nullptr.
    if (handle == 0 || handle > table.size()) return nullptr;
    return table[handle - 1].get();
}

}  // namespace

int outputCount() {
    // The query runs before the lock, so a caps call during it still sees the previous snapshot.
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

// The flags are set outright, which also clears Done and Queued.
void prepareHeader(MidiHeader& header) { header.flags = kHeaderPrepared; }
void unprepareHeader(MidiHeader& header) { header.flags = 0; }

MidiHandle openOutput(int device, MidiCallback callback, uintptr_t instance) {
    // Both locks are taken together by scoped_lock, so the snapshot cannot change while the entry
    // is used.
    std::scoped_lock lock(devicesMutex, outputsMutex);
    if (device < 0 || device >= int(outputDevices.size())) return 0;
    const DeviceEntry& entry = outputDevices[device];
    std::unique_ptr<OutputConnection> connection = entry.backend->openOutput(entry.name);
    if (!connection) return 0;
    return addHandle(openOutputs, std::make_unique<OpenOutput>(OpenOutput{std::move(connection), callback, instance}));
}

bool sendShort(MidiHandle handle, uint8_t status, uint8_t data1, uint8_t data2, MidiStamp stamp) {
    std::lock_guard lock(outputsMutex);
    OpenOutput* output = lookup(openOutputs, handle);
    // A data byte is refused as a status; the byte count comes from the status, so unused data
    // bytes are not sent.
    if (!output || status < 0x80) return false;
    const uint8_t bytes[3] = {status, data1, data2};
    output->connection->send(bytes, shortMessageLength(status), stamp);
    return true;
}

bool sendLong(MidiHandle handle, MidiHeader& header, MidiStamp stamp) {
    MidiCallback callback = nullptr;
    uintptr_t instance = 0;
    {
        std::lock_guard lock(outputsMutex);
        OpenOutput* output = lookup(openOutputs, handle);
        if (!output || !(header.flags & kHeaderPrepared) || !header.data) return false;
        header.flags &= ~kHeaderDone;
        output->connection->send(header.data, header.bufferLength, stamp);
        header.flags |= kHeaderDone;  // the backend keeps its own copy
        callback = output->callback;
        instance = output->instance;
    }
    // The callback runs after outputsMutex is released, so it may send again on this or another
    // handle.
    if (callback) callback(handle, kOutputDone, instance, reinterpret_cast<uintptr_t>(&header), 0);
    return true;
}

void closeOutput(MidiHandle handle) {
    std::unique_ptr<OpenOutput> closing;
    {
        std::lock_guard lock(outputsMutex);
        if (!lookup(openOutputs, handle)) return;
        // The slot becomes null and reusable; the connection is destroyed when closing goes out of
        // scope, outside the lock.
        closing = std::move(openOutputs[handle - 1]);
    }
}

bool outputLost(MidiHandle handle) {
    std::lock_guard lock(outputsMutex);
    OpenOutput* output = lookup(openOutputs, handle);
    return output && output->connection->lost();
}

MidiHandle openInput(int device, MidiCallback callback, uintptr_t instance) {
    std::scoped_lock lock(devicesMutex, inputsMutex);
    if (device < 0 || device >= int(inputDevices.size()) || !callback) return 0;
    const DeviceEntry& entry = inputDevices[device];
    auto freeSlot = std::find(openInputs.begin(), openInputs.end(), nullptr);
    // The handle is worked out before the entry exists, because OpenInput reports it in callbacks;
    // addHandle picks this same slot since inputsMutex is held throughout.
    MidiHandle handle = MidiHandle(freeSlot - openInputs.begin() + 1);
    auto input = std::make_unique<OpenInput>(handle, callback, instance);
    input->connection = entry.backend->openInput(entry.name, *input);
    // On failure the OpenInput is destroyed and the slot stays free.
    if (!input->connection) return 0;
    return addHandle(openInputs, std::move(input));
}

bool addInputBuffer(MidiHandle handle, MidiHeader& header) {
    std::lock_guard lock(inputsMutex);
    OpenInput* input = lookup(openInputs, handle);
    return input && input->addBuffer(header);
}

bool startInput(MidiHandle handle) {
    std::lock_guard lock(inputsMutex);
    OpenInput* input = lookup(openInputs, handle);
    if (!input) return false;
    input->start();
    return true;
}

void stopInput(MidiHandle handle) {
    std::lock_guard lock(inputsMutex);
    if (OpenInput* input = lookup(openInputs, handle)) input->stop();
}

void resetInput(MidiHandle handle) {
    std::lock_guard lock(inputsMutex);
    if (OpenInput* input = lookup(openInputs, handle)) input->reset();
}

void closeInput(MidiHandle handle) {
    std::unique_ptr<OpenInput> closing;
    {
        std::lock_guard lock(inputsMutex);
        if (!lookup(openInputs, handle)) return;
        closing = std::move(openInputs[handle - 1]);
    }
    closing->connection.reset();  // deliveries end here, before the sink goes
}

bool inputLost(MidiHandle handle) {
    std::lock_guard lock(inputsMutex);
    OpenInput* input = lookup(openInputs, handle);
    return input && input->connection->lost();
}

size_t shortMessageLength(uint8_t status) {
    // Real-time statuses are single bytes; 0xF1 and 0xF3 carry one data byte, 0xF2 two.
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
        // The system-exclusive markers and system common statuses without data count as one byte
        // here.
        return 1;
    default:
        // Program change (0xCn) and channel pressure (0xDn) take one data byte and other channel
        // messages two; 0xB0 gives 3.
        return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    }
}

}  // namespace midi
