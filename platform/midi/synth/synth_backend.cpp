/*
 * Plays MIDI through a live FluidSynth output. SynthBackend offers one device, and each opened
 * port gets a SynthOutput that pushes stamped messages into LiveSynth's lock-free ring. The audio
 * driver's callback drains that ring into a time-sorted list and plays each message at the sample
 * its stamp maps to. LiveSynth starts the synthesizer and driver when the first port opens and
 * tears them down when the last one closes; its mutex guards only those steps. The SoundFont path
 * is process-wide, behind a mutex of its own.
 */
#include "platform/midi/synth/synth_backend.h"

#include <fluidsynth.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/module/sound_client_name.h"
#include "platform/midi/synth/synth_core.h"
#include "platform/midi/synth/synth_messages.h"

namespace midi::synth {
namespace {

constexpr double kDefaultSampleRate = 48000;
constexpr size_t kLongestMessage = 64;  // longer system-exclusive messages are not for the synth
constexpr size_t kRingSize = 4096;
// When the actual block time strays more than 20 ms from the predicted one, the smoothed timeline
// is dropped and re-anchored on the wake-up time.
constexpr int64_t kResyncUs = 20000;

int64_t monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct Message {
    int64_t timeUs;  // monotonic
    uint8_t port;
    uint8_t size;
    // Fixed size, so the ring holds messages without allocating; size tells how many of the bytes
    // count.
    uint8_t bytes[kLongestMessage];
};

std::mutex soundFontMutex;
std::string soundFontPath;

// The synthesizer behind the device, shared by the open ports. The sender (one at a time:
// the library's engine) fills a lock-free ring; the audio thread empties it.
class LiveSynth {
public:
    std::mutex mutex;  // open and close

    // Port A plays on channels 0..15, port B on 16..31, whatever the other has.
    bool open(int port, std::string& failure) {
        std::lock_guard lock(mutex);
        if (portsUsed_[port]) {
            failure = port == 0 ? "Port A plays on the synthesizer already." : "Port B plays on the synthesizer already.";
            return false;
        }
        // Only the first port to open starts the synthesizer and its driver; the second port joins
        // the running one.
        if (!portsUsed_[0] && !portsUsed_[1] && !start(failure)) return false;
        portsUsed_[port] = true;
        return true;
    }

    void close(int port) {
        std::lock_guard lock(mutex);
        portsUsed_[port] = false;
        // The synthesizer and its audio thread stop only once both ports have closed.
        if (!portsUsed_[0] && !portsUsed_[1]) stop();
    }

    void send(int port, const uint8_t* bytes, size_t count, int64_t timeUs) {
        if (count == 0 || count > kLongestMessage) return;
        const size_t head = head_.load(std::memory_order_relaxed);
        // head_ and tail_ only grow, so their difference is the fill level. A message that finds
        // kRingSize already waiting is lost rather than blocking the sender.
        if (head - tail_.load(std::memory_order_acquire) >= kRingSize) return;  // full: dropped
        Message& message = ring_[head % kRingSize];
        message.timeUs = timeUs;
        message.port = uint8_t(port);
        message.size = uint8_t(count);
        std::memcpy(message.bytes, bytes, count);
        // The release store publishes the copied bytes to the audio thread, which reads head_ with
        // acquire.
        head_.store(head + 1, std::memory_order_release);
    }

private:
    bool start(std::string& failure) {
        const std::string path = soundFont();
        if (access(path.c_str(), R_OK) != 0) {
            failure = "The synthesizer's SoundFont " + path + " cannot be read: " + std::strerror(errno) +
                      ". Install the package timgm6mb-soundfont, or choose another device.";
            return false;
        }
        const uint32_t jackRate = jack::serverSampleRate();
        // The synthesizer runs at the JACK server's rate when a server answers, otherwise at 48
        // kHz.
        if (!core_.load(path, jackRate ? jackRate : kDefaultSampleRate)) {
            failure = "The synthesizer cannot load its SoundFont " + path + ": the file is damaged or no SoundFont.";
            return false;
        }
        // The rate held in the settings is read back into sampleRate_, which renderBlock uses to
        // turn stamps into samples.
        fluid_settings_getnum(core_.settings(), "synth.sample-rate", &sampleRate_);
        fluid_settings_setint(core_.settings(), "audio.jack.autoconnect", 1);
        fluid_settings_setstr(core_.settings(), "audio.jack.id", (soundClientName("tavelo") + "-synth").c_str());
        fluid_settings_setint(core_.settings(), "audio.period-size", 256);
        // Anything sent while no port was open is discarded by moving tail_ to head_, and the
        // timeline is anchored afresh on the first block.
        tail_.store(head_.load());
        pending_.clear();
        pending_.reserve(kRingSize);
        renderedFrames_ = 0;
        anchored_ = false;
        // JACK only when a server answers: the JACK driver would otherwise try to start one.
        std::vector<const char*> drivers;
        if (jackRate) drivers.push_back("jack");
        drivers.push_back("pulseaudio");
        drivers.push_back("alsa");
        // Drivers are tried in order; the first that starts is kept, and its audio thread calls
        // render from then on.
        for (const char* name : drivers) {
            fluid_settings_setstr(core_.settings(), "audio.driver", name);
            driver_ = new_fluid_audio_driver2(core_.settings(), render, this);
            if (driver_) return true;
        }
        // Every driver failed, so the synthesizer is freed and the next open starts from scratch.
        core_.close();
        failure = std::string("The synthesizer's audio output failed: ") +
                  (jackRate ? "JACK, PulseAudio and ALSA" : "no JACK server runs, and PulseAudio and ALSA") +
                  " found no sound card to play on. Start a JACK server or PulseAudio, check that a sound card is "
                  "there, or choose another device (an external synthesizer's port).";
        return false;
    }

    void stop() {
        if (driver_) delete_fluid_audio_driver(driver_);  // the audio thread ends here
        driver_ = nullptr;
        core_.close();
    }

    // Time of the block's first sample: the callback's wake-up times, smoothed along the
    // sample count so that one late wake-up does not move the notes.
    int64_t blockTimeUs() {
        const int64_t now = monotonicUs();
        // The time the sample count predicts; e.g. anchored at 1 000 000 us and frame 0, at 48
        // kHz, frame 4800 predicts 1 100 000 us.
        const int64_t predicted = anchorUs_ + int64_t(double(renderedFrames_ - anchorFrames_) * 1e6 / sampleRate_);
        if (!anchored_ || std::abs(now - predicted) > kResyncUs) {
            anchored_ = true;
            anchorUs_ = now;
            anchorFrames_ = renderedFrames_;
            return now;
        }
        // Only a sixteenth of the error moves the anchor: a wake-up 1.6 ms late shifts the
        // timeline by 100 us. Jitter barely moves the notes, while a steady drift is still
        // followed.
        anchorUs_ += (now - predicted) / 16;
        return predicted;
    }

    static int render(void* data, int len, int, float*[], int nout, float* out[]) {
        auto* self = static_cast<LiveSynth*>(data);
        // With fewer than two output buffers or an empty block, nothing is rendered and
        // renderedFrames_ does not advance.
        if (nout < 2 || len <= 0) return FLUID_OK;
        self->renderBlock(out[0], out[1], uint32_t(len));
        return FLUID_OK;
    }

    void renderBlock(float* left, float* right, uint32_t frames) {
        const int64_t startUs = blockTimeUs();
        const size_t head = head_.load(std::memory_order_acquire);
        // Everything the sender has published is merged into pending_ by time before the block is
        // rendered.
        for (size_t tail = tail_.load(std::memory_order_relaxed); tail != head; ++tail) {
            const Message& message = ring_[tail % kRingSize];
            auto later = std::upper_bound(pending_.begin(), pending_.end(), message.timeUs,
                                          [](int64_t t, const Message& m) { return t < m.timeUs; });
            // pending_ is capped at kRingSize, and messages beyond the cap are dropped. With the
            // reserve made in start, insert never reallocates on the audio thread.
            if (pending_.size() < kRingSize) pending_.insert(later, message);
        }
        tail_.store(head, std::memory_order_release);

        uint32_t done = 0;
        size_t applied = 0;
        for (; applied < pending_.size(); ++applied) {
            const Message& message = pending_[applied];
            // The offset in samples from the block's start; e.g. a stamp 2000 us after startUs at
            // 48 kHz gives 96. A stamp before the block gives a negative offset and plays at done.
            const double offset = double(message.timeUs - startUs) * sampleRate_ / 1e6;
            if (offset >= frames) break;
            const uint32_t at = offset > done ? uint32_t(offset) : done;
            core_.addSound(left + done, right + done, at - done);
            done = at;
            applyMessage(core_.synth(), message.bytes, message.size, message.port * kPortChannels);
        }
        // Messages due in a later block stay queued.
        pending_.erase(pending_.begin(), pending_.begin() + long(applied));
        core_.addSound(left + done, right + done, frames - done);
        renderedFrames_ += frames;
    }

    SynthCore core_;
    fluid_audio_driver_t* driver_ = nullptr;
    double sampleRate_ = kDefaultSampleRate;
    bool portsUsed_[2] = {false, false};
    Message ring_[kRingSize];
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
    std::vector<Message> pending_;  // audio thread: in time order
    uint64_t renderedFrames_ = 0;
    bool anchored_ = false;
    int64_t anchorUs_ = 0;
    uint64_t anchorFrames_ = 0;
};

// One synthesizer for the whole process, built on first use and shared by both ports.
LiveSynth& liveSynth() {
    static LiveSynth instance;
    return instance;
}

class SynthOutput final : public OutputConnection {
public:
    explicit SynthOutput(int port) : port_(port) {}
    // Closing the last open port stops the synthesizer and its audio output.
    ~SynthOutput() override { liveSynth().close(port_); }
    void send(const uint8_t* bytes, size_t count, MidiStamp stamp) override {
        // The stamp is compared in renderBlock with microseconds from CLOCK_MONOTONIC.
        liveSynth().send(port_, bytes, count, int64_t(stamp.us));
    }

private:
    int port_;
};

class SynthBackend final : public MidiBackend {
public:
    std::vector<std::string> outputNames() override {
        // The device is listed only while the SoundFont file is readable.
        if (access(soundFont().c_str(), R_OK) != 0) return {};
        return {kSynthDeviceName};
    }
    std::vector<std::string> inputNames() override { return {}; }
    std::unique_ptr<OutputConnection> openOutput(const std::string& name, PortRole role) override {
        // The role's value selects the port: 0 is port A and 1 is port B, matching portsUsed_ and
        // open's messages.
        const int port = int(role);
        if (name != kSynthDeviceName || !liveSynth().open(port, failure_)) return nullptr;
        return std::make_unique<SynthOutput>(port);
    }
    std::unique_ptr<InputConnection> openInput(const std::string&, InputSink&) override { return nullptr; }
    std::string openFailure() const override { return failure_; }

private:
    std::string failure_;  // opens come one at a time (the device front's lock)
};

}  // namespace

void setSoundFont(const std::string& path) {
    std::lock_guard lock(soundFontMutex);
    soundFontPath = path;
}

std::string soundFont() {
    std::lock_guard lock(soundFontMutex);
    // An empty path stands for the default file.
    return soundFontPath.empty() ? kDefaultSoundFont : soundFontPath;
}

MidiBackend& backend() {
    static SynthBackend instance;
    return instance;
}

}  // namespace midi::synth
