/*
 * Keeps the in-process MIDI devices in globals guarded by three mutexes: namesMutex for the device
 * lists, the failing name and the open counts; sentMutex for the record of sent messages; and
 * inputsMutex for the map from open input names to their sinks. Outputs append each send to the
 * record. inject finds an open input's sink and calls it while holding inputsMutex, which is why
 * sending takes its own lock. Opening checks the lists and the failing name, and each input may be
 * open only once. backend returns one function-local instance.
 */
#include "platform/midi/loopback/loopback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <mutex>
#include <thread>

#include "platform/midi/numbered_names.h"

namespace midi::loopback {
namespace {

// Sending and injecting lock apart, so that an input callback may send.
std::mutex namesMutex;
// Atomic, so setListingDelay and outputNames need no lock for it.
std::atomic<int> listingDelayMs{0};
std::vector<std::string> outputList;
std::vector<std::string> inputList;
std::string failingName;
std::atomic<uint64_t> changes{0};  // each new set of devices, as a system announces them
constexpr char kNotThere[] = "The loopback device is not there.";
constexpr char kInputTaken[] = "The loopback input is open already.";
// A multiset because the same output may be open several times at once; each close removes a
// single entry.
std::multiset<std::string> openDevices;
// Counts opens for the whole process; setDevices does not reset it, and closing never lowers it.
std::map<std::string, int> opensSoFar;

std::mutex sentMutex;
std::vector<SentMessage> sent;

std::mutex inputsMutex;
std::map<std::string, InputSink*> openInputs;

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void markOpen(const std::string& name, bool open) {
    std::lock_guard lock(namesMutex);
    if (open) {
        openDevices.insert(name);
        ++opensSoFar[name];
    } else {
        // Erases only the one entry found, since erasing by value would remove every open of that
        // name. Only destructors of connections whose constructors inserted the name call this, so
        // find always succeeds.
        openDevices.erase(openDevices.find(name));
    }
}

class LoopbackOutput final : public OutputConnection {
public:
    explicit LoopbackOutput(std::string name) : name_(std::move(name)) { markOpen(name_, true); }
    ~LoopbackOutput() override { markOpen(name_, false); }
    void send(const uint8_t* bytes, size_t count, MidiStamp stamp) override {
        std::lock_guard lock(sentMutex);
        // Rounds microseconds to the nearest millisecond: 1499 µs gives 1 and 1500 µs gives 2.
        sent.push_back({name_, std::vector<uint8_t>(bytes, bytes + count), uint32_t((stamp.us + 500) / 1000), stamp.us});
    }

private:
    std::string name_;
};

class LoopbackInput final : public InputConnection {
public:
    LoopbackInput(std::string name, InputSink& sink) : name_(std::move(name)) {
        markOpen(name_, true);
        std::lock_guard lock(inputsMutex);
        // The sink is kept by address, so it must outlive this input connection.
        openInputs[name_] = &sink;
    }
    ~LoopbackInput() override {
        {
            std::lock_guard lock(inputsMutex);
            // The input leaves the map before it is marked closed, so inject can no longer reach
            // its sink once isOpen reports it closed.
            openInputs.erase(name_);
        }
        markOpen(name_, false);
    }

private:
    std::string name_;
};

class LoopbackBackend final : public MidiBackend {
public:
    std::vector<std::string> outputNames() override {
        // The sleep happens before the lock is taken, so other calls are not held up during a slow
        // listing.
        std::this_thread::sleep_for(std::chrono::milliseconds(listingDelayMs.load()));
        std::lock_guard lock(namesMutex);
        return outputList;
    }
    std::vector<std::string> inputNames() override {
        std::lock_guard lock(namesMutex);
        return inputList;
    }
    // The device is the port: the role makes no difference.
    std::unique_ptr<OutputConnection> openOutput(const std::string& name, PortRole) override {
        if (!openable(outputList, name)) return nullptr;
        return std::make_unique<LoopbackOutput>(name);
    }
    std::unique_ptr<InputConnection> openInput(const std::string& name, InputSink& sink) override {
        if (!openable(inputList, name)) return nullptr;
        {
            std::lock_guard lock(inputsMutex);
            if (openInputs.count(name)) {
                failure_ = kInputTaken;
                return nullptr;  // one client per input
            }
        }
        return std::make_unique<LoopbackInput>(name, sink);
    }
    std::string openFailure() const override { return failure_; }
    uint64_t deviceChanges() const override { return changes.load(); }

private:
    bool openable(const std::vector<std::string>& names, const std::string& name) {
        std::lock_guard lock(namesMutex);
        // A name not in the list gives kNotThere, the failing name gives kRefusal, and any other
        // name gives an empty reason, which means success. The reason stays in failure_ for
        // openFailure to report.
        failure_ = !listed(names, name) ? kNotThere : name == failingName ? kRefusal : "";
        return failure_.empty();
    }

    std::string failure_;  // opens come one at a time (the device front's lock)
};

}  // namespace

void setDevices(std::vector<std::string> outputs, std::vector<std::string> inputs, const std::string& failing) {
    {
        std::lock_guard lock(namesMutex);
        // Names are stored in numbered form, so opens must use the names exactly as they are
        // listed.
        outputList = numberedNames(outputs);
        inputList = numberedNames(inputs);
        failingName = failing;
    }
    // The change count rises only after the new lists are in place, so a caller that sees the new
    // count and then lists gets the new devices.
    changes.fetch_add(1);
    clearSent();
}

void setFailingDevice(const std::string& name) {
    std::lock_guard lock(namesMutex);
    failingName = name;
}

void setListingDelay(int ms) { listingDelayMs.store(ms); }

std::vector<SentMessage> sentMessages() {
    std::lock_guard lock(sentMutex);
    return sent;
}

void clearSent() {
    std::lock_guard lock(sentMutex);
    sent.clear();
}

bool inject(const std::string& input, const std::vector<uint8_t>& bytes, uint32_t arrivalMs) {
    std::lock_guard lock(inputsMutex);
    auto found = openInputs.find(input);
    if (found == openInputs.end()) return false;
    // The sink runs while inputsMutex is held, so it must not inject or open or close an input; it
    // may send, which uses sentMutex.
    found->second->received(bytes.data(), bytes.size(), arrivalWithinMs(arrivalMs));
    return true;
}

bool isOpen(const std::string& device) {
    std::lock_guard lock(namesMutex);
    return openDevices.count(device) > 0;
}

int timesOpened(const std::string& device) {
    std::lock_guard lock(namesMutex);
    const auto found = opensSoFar.find(device);
    return found == opensSoFar.end() ? 0 : found->second;
}

MidiBackend& backend() {
    static LoopbackBackend instance;
    return instance;
}

}  // namespace midi::loopback
