#include "platform/midi/jack/jack_transport.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "platform/midi/jack/jack_frames.h"
#include "platform/midi/jack/seq_box.h"
#include "platform/midi/module/sound_client_name.h"

namespace midi::jack {
namespace {

constexpr char kClientName[] = "tavelo";
constexpr double kTicksPerQuarter = 192;
// Rolling cycles in a row without a timebase answer: another client has taken the timebase.
constexpr int kUnansweredCycles = 3;
constexpr jack_time_t kMeasureEveryUs = 1000000;
constexpr size_t kPaceCycles = 16;

enum Motion : uint8_t { kNoMotion, kStart, kStop, kStartAt };

void quiet(const char*) {}

class JackTransportClient final : public TransportClient {
public:
    ~JackTransportClient() override { close(); }

    bool open(bool lead) override {
        close();
        jack_set_error_function(quiet);
        jack_set_info_function(quiet);
        jack_status_t status{};
        const std::string name = soundClientName(kClientName) + kTransportClientSuffix;
        client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client_) return false;
        sampleRate_.store(jack_get_sample_rate(client_));
        clockOffsetUs_ = measureJackClockOffsetUs();
        offsetMeasuredUs_ = jack_get_time();
        haveLast_ = false;
        cycleCount_ = 0;
        answers_.store(0);
        motion_.store(kNoMotion);
        locatesAsked_.store(0);
        locatesPerformed_ = 0;
        answersSeen_ = 0;
        rolledBefore_ = false;
        heldBefore_ = false;
        planned_ = false;
        awaitingRoll_ = false;
        unanswered_ = 0;
        jack_set_process_callback(client_, process, this);
        jack_on_shutdown(client_, shutdown, this);
        // Conditional: another client that leads keeps the timebase.
        timebase_.store(!lead                                                       ? Timebase::notAsked
                        : jack_set_timebase_callback(client_, 1, answer, this) == 0 ? Timebase::held
                                                                                     : Timebase::refused);
        alive_.store(true);
        if (jack_activate(client_) != 0) {
            close();
            return false;
        }
        return true;
    }

    void close() override {
        if (!client_) return;
        if (alive_.exchange(false)) {
            if (timebase_.load() == Timebase::held) jack_release_timebase(client_);
            jack_deactivate(client_);
        }
        jack_client_close(client_);
        client_ = nullptr;
        timebase_.store(Timebase::notAsked);
        view_.write(TransportView{});
    }

    bool alive() const override { return alive_.load(); }
    TransportView view() const override { return view_.read(); }
    void start() override { motion_.store(kStart); }
    void stop() override { motion_.store(kStop); }
    uint32_t locate(uint32_t frame) override {
        locateFrame_.store(frame);
        return locatesAsked_.fetch_add(1) + 1;
    }
    void startAt(uint32_t frame, uint64_t rollUs) override {
        startFrame_.store(frame);
        rollUs_.store(rollUs);
        motion_.store(kStartAt);
    }
    void lead(const LeadPosition& position) override { lead_.write(position); }
    uint64_t timebaseAnswers() const override { return answers_.load(); }
    Timebase timebase() const override { return timebase_.load(); }
    void takeTimebase() override {
        if (!client_ || !alive_.load()) return;
        timebase_.store(jack_set_timebase_callback(client_, 0, answer, this) == 0 ? Timebase::held : Timebase::refused);
    }

private:
    static void shutdown(void* arg) { static_cast<JackTransportClient*>(arg)->alive_.store(false); }

    // JACK's thread: no lock, no allocation.
    static int process(jack_nframes_t nframes, void* arg) {
        auto* self = static_cast<JackTransportClient*>(arg);
        jack_client_t* c = self->client_;
        self->keepClockOffset();
        const CycleTimes cycle = currentCycle(c, nframes);
        const uint64_t cycleUs = stampOfJackTime(cycle.us, self->clockOffsetUs_).us;
        // A locate takes effect in the next cycle.
        const uint32_t locatesDone = self->locatesPerformed_;
        if (const uint32_t asked = self->locatesAsked_.load(); asked != locatesDone) {
            jack_transport_locate(c, self->locateFrame_.load());
            self->locatesPerformed_ = asked;
        }
        self->move(self->motion_.exchange(kNoMotion), cycleUs, cycle.periodUs, cycle.frames);

        jack_position_t position{};
        const jack_transport_state_t state = jack_transport_query(c, &position);
        TransportView view = self->view_.read();
        const bool rolledBefore = view.rolling;
        view.rolling = state == JackTransportRolling;
        view.starting = state == JackTransportStarting;
        view.frame = position.frame;
        view.cycleUs = cycleUs;
        view.periodUs = cycle.periodUs;
        view.sampleRate = position.frame_rate ? position.frame_rate : self->sampleRate_.load();
        view.locatesDone = locatesDone;
        view.periodFrames = nframes;
        view.usPerFrame = self->usPerFrame(cycle.frames, cycle.us, view.sampleRate);
        if (self->awaitingRoll_ && view.rolling) {
            view.startCycles = std::max<uint32_t>(1, (cycle.frames - self->startedAtFrame_) / nframes);
            self->awaitingRoll_ = false;
        }
        // Cycles this client was not called in (the server skipped it) are no jump: rolling,
        // the transport moved on by the frames that passed.
        const jack_nframes_t expected =
            rolledBefore ? self->lastFrame_ + (cycle.frames - self->lastFrameTime_) : self->lastFrame_;
        const bool jumped = self->haveLast_ && position.frame != expected;
        if (jumped) ++view.jumps;
        if (view.rolling && (jumped || !rolledBefore)) view.rollFrame = position.frame;
        self->lastFrame_ = position.frame;
        self->lastFrameTime_ = cycle.frames;
        self->haveLast_ = true;
        view.bbtValid = (position.valid & JackPositionBBT) != 0 && position.ticks_per_beat > 0;
        view.bar = position.bar;
        view.beat = position.beat;
        view.tick = position.tick;
        view.ticksPerBeat = position.ticks_per_beat;
        view.beatsPerMinute = position.beats_per_minute;
        view.beatsPerBar = position.beats_per_bar;
        view.beatType = position.beat_type;
        self->view_.write(view);
        self->watchTimebase(view.rolling);
        return 0;
    }

    // A planned start locates at once and starts in the cycle whose roll, the transport's
    // usual number of cycles later, begins at the planned time; never in the cycle of its
    // locate, which would take a cycle more.
    void move(uint8_t motion, uint64_t cycleUs, float periodUs, jack_nframes_t cycleFrames) {
        jack_client_t* c = client_;
        if (motion == kStart || motion == kStop) planned_ = false;
        if (motion == kStart) jack_transport_start(c);
        if (motion == kStop) jack_transport_stop(c);
        if (motion == kStartAt) {
            jack_transport_locate(c, startFrame_.load());
            planned_ = true;
            return;
        }
        const uint32_t startCycles = view_.read().startCycles;
        if (!planned_ || double(cycleUs) + (startCycles + 0.5) * periodUs < double(rollUs_.load())) return;
        jack_transport_start(c);
        planned_ = false;
        awaitingRoll_ = true;
        startedAtFrame_ = cycleFrames;
    }

    // JACK keeps the raw monotonic clock, which the millisecond clock drifts from while the
    // system clock is being slewed: measured again every second.
    void keepClockOffset() {
        const jack_time_t now = jack_get_time();
        if (now - offsetMeasuredUs_ < kMeasureEveryUs) return;
        offsetMeasuredUs_ = now;
        clockOffsetUs_ = measureJackClockOffsetUs();
    }

    // Over the latest kPaceCycles cycles.
    double usPerFrame(jack_nframes_t frameTime, jack_time_t cycleUs, uint32_t sampleRate) {
        const CycleStart oldest = cycleStarts_[cycleCount_ % kPaceCycles];
        cycleStarts_[cycleCount_ % kPaceCycles] = {frameTime, cycleUs};
        ++cycleCount_;
        const jack_nframes_t frames = frameTime - oldest.frameTime;
        if (cycleCount_ <= kPaceCycles || frames == 0 || cycleUs <= oldest.us) return sampleRate ? 1e6 / sampleRate : 0;
        return double(cycleUs - oldest.us) / frames;
    }

    // JACK says nothing to a master whose timebase another client takes: its timebase
    // callback is no longer called while the transport rolls.
    void watchTimebase(bool rolling) {
        const bool held = timebase_.load(std::memory_order_relaxed) == Timebase::held;
        // A timebase taken afresh is watched from its first answer on.
        if (!held || !heldBefore_) {
            heldBefore_ = held;
            unanswered_ = 0;
            rolledBefore_ = false;
            answersSeen_ = answers_.load(std::memory_order_relaxed);
            return;
        }
        const uint64_t answers = answers_.load(std::memory_order_relaxed);
        const bool unanswered = rolling && rolledBefore_ && answers == answersSeen_;
        unanswered_ = unanswered ? unanswered_ + 1 : 0;
        if (unanswered_ >= kUnansweredCycles) timebase_.store(Timebase::lost);
        answersSeen_ = answers;
        rolledBefore_ = rolling;
    }

    static void answer(jack_transport_state_t state, jack_nframes_t, jack_position_t* position, int, void* arg) {
        auto* self = static_cast<JackTransportClient*>(arg);
        const LeadPosition lead = self->lead_.read();
        // The server's own rate: the position of a cycle after a locate can carry no rate of its own.
        const uint32_t rate = self->sampleRate_.load();
        const BarBeatTick at = leadBarBeatTick(lead, position->frame, rate, state == JackTransportRolling || lead.playing);
        position->valid = JackPositionBBT;
        position->bar = at.bar;
        position->beat = at.beat;
        position->tick = at.tick;
        position->bar_start_tick = at.barStartTick;
        position->beats_per_bar = float(at.beatsPerBar);
        position->beat_type = float(at.beatType);
        position->ticks_per_beat = at.ticksPerBeat;
        position->beats_per_minute = at.quartersPerMinute * at.beatType / 4;
        self->answers_.fetch_add(1, std::memory_order_relaxed);
    }

    jack_client_t* client_ = nullptr;
    std::atomic<Timebase> timebase_{Timebase::notAsked};
    std::atomic<bool> alive_{false};
    std::atomic<uint32_t> sampleRate_{0};
    std::atomic<uint8_t> motion_{kNoMotion};
    std::atomic<uint32_t> locatesAsked_{0};
    std::atomic<uint32_t> locateFrame_{0};
    std::atomic<uint32_t> startFrame_{0};
    std::atomic<uint64_t> rollUs_{0};
    std::atomic<uint64_t> answers_{0};
    // Process thread only (and open, before it runs).
    int64_t clockOffsetUs_ = 0;  // JACK time minus the monotonic clock
    jack_time_t offsetMeasuredUs_ = 0;
    uint32_t locatesPerformed_ = 0;
    bool haveLast_ = false;
    uint64_t answersSeen_ = 0;
    bool rolledBefore_ = false;
    int unanswered_ = 0;
    bool heldBefore_ = false;
    bool planned_ = false;       // a start waits for its cycle
    bool awaitingRoll_ = false;  // started; the cycles until the roll are counted
    jack_nframes_t startedAtFrame_ = 0;
    struct CycleStart {
        jack_nframes_t frameTime;
        jack_time_t us;
    };
    std::array<CycleStart, kPaceCycles> cycleStarts_{};
    uint64_t cycleCount_ = 0;
    jack_nframes_t lastFrame_ = 0;      // the transport's frame in the latest cycle
    jack_nframes_t lastFrameTime_ = 0;  // and the server's frame time then
    SeqBox<TransportView> view_;
    SeqBox<LeadPosition> lead_;
};

}  // namespace

BarBeatTick leadBarBeatTick(const LeadPosition& lead, uint32_t frame, uint32_t sampleRate, bool moving) {
    const auto ticksPerFrame = [&](double quartersPerMinute) {
        return sampleRate ? quartersPerMinute * kTicksPerQuarter / 60.0 / sampleRate : 0;
    };
    double quartersPerMinute = lead.quartersPerMinute;
    double tick = lead.tick;
    if (moving) tick += (double(frame) - double(lead.frame)) * ticksPerFrame(quartersPerMinute);
    if (tick < lead.tempoChangeTick && ticksPerFrame(quartersPerMinute) > 0) {
        // Before the change the song went at the earlier tempo.
        const double changeFrame = double(lead.frame) - (lead.tick - lead.tempoChangeTick) / ticksPerFrame(quartersPerMinute);
        quartersPerMinute = lead.earlierQuartersPerMinute;
        tick = lead.tempoChangeTick - (changeFrame - double(frame)) * ticksPerFrame(quartersPerMinute);
    }
    // Before the bar's start (a cycle a little behind the engine) the bar before it counts,
    // in its own meter: never a beat of the new meter reached backwards.
    const bool earlier = tick < lead.barStartTick;
    const int32_t beatsPerBar = std::max(1, earlier ? lead.earlierBeatsPerBar : lead.beatsPerBar);
    const int32_t beatType = std::max(1, earlier ? lead.earlierBeatType : lead.beatType);
    const int32_t ticksPerBeat = std::max(1, earlier ? lead.earlierTicksPerBeat : lead.ticksPerBeat);
    const double barTicks = double(ticksPerBeat) * beatsPerBar;
    const double bars = std::floor((tick - lead.barStartTick) / barTicks);
    const double intoBar = tick - lead.barStartTick - bars * barTicks;
    const int32_t bar = std::max(1, lead.bar + int32_t(bars));
    const int32_t beat = std::min(beatsPerBar - 1, int32_t(intoBar / ticksPerBeat));
    const int32_t beatTick = std::min(ticksPerBeat - 1, int32_t(intoBar - double(beat) * ticksPerBeat));
    return {bar,         beat + 1, std::max(0, beatTick), double(bar - 1) * barTicks, beatsPerBar, beatType,
            ticksPerBeat, quartersPerMinute};
}

TransportClient& transportClient() {
    static JackTransportClient instance;
    return instance;
}

}  // namespace midi::jack
