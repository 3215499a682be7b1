#include "driver/jack_sync.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "driver/engine.h"
#include "driver/output.h"
#include "platform/midi/devices.h"
#include "platform/midi/sound_module.h"
#include "platform/midi/timer.h"
#include "song/arrangement.h"
#include "song/timebase.h"
#include "song/transport_frames.h"

namespace {

constexpr int kRetryTurns = 250;        // device turns (half a second) between tries to open
constexpr uint32_t kJumpTicks = 192;    // a lead song that moves further in one turn was located
constexpr int64_t kStaleCycleUs = 1000000;  // a cycle this old says nothing of the present
constexpr double kStrayUs = 200;  // a followed song this far off the transport's frames is moved

// Set by the device thread once the sound module is loaded; the object lives as long as
// the process.
std::atomic<midi::TransportClient*> loadedClient{nullptr};
// Set by the engine once it has given the loaded client the song's position to lead with:
// the client becomes timebase master only then, so its first answer is the song's.
std::atomic<bool> leadReady{false};

// Device thread.
uint8_t openMode;
int retryTurns;

// Engine thread: what the follower saw of the transport in its last turn.
struct Link {
    bool known = false;
    uint32_t jumps = 0;
    bool rolling = false;
    bool standing = true;  // stopped, not only between a locate and rolling on
    bool ownLocate = false;  // a locate the program asked for is on its way
    uint32_t ownLocateNumber = 0;
    uint32_t lastPosition = 0;
    // Song ticks ahead of the transport's frames as the song's tempo map counts them, taken
    // from the master's bars each time the song locks anew.
    bool locked = false;
    double lockTicks = 0;
};
Link followed;

// Engine thread: what the leader told the transport.
struct Lead {
    bool known = false;
    bool running = false;  // the song ran at the end of the last turn
    bool rolling = false;  // the transport was told to roll
    // The transport is to roll from startFrame as the song's first transport tick is heard.
    bool planned = false;
    uint32_t startFrame = 0;
    uint32_t lastPosition = 0;
    uint64_t frame = 0;  // the transport frame of the song at dueMs
    uint32_t dueMs = 0;
};
Lead leading;

// A planned roll lies this many cycles beyond the transport's start time: the client locates
// in one cycle and starts in a later one, with a cycle to spare for a late callback.
constexpr uint32_t kPlanCycles = 3;

// The transport frame of the song at the engine's next step, from the lead's anchor.
int64_t leadFrameNow(const SequencerState& state, uint32_t rate) {
    const int64_t frame =
        int64_t(leading.frame) + int64_t(int32_t(state.nextDueTime - leading.dueMs)) * int64_t(rate) / 1000;
    return std::max<int64_t>(frame, 0);
}

JackTransportMode modeOf(const SequencerState& state) { return JackTransportMode(state.jackTransport.mode.load()); }

midi::TransportClient* engineClient(const SequencerState& state) {
    if (!state.jackTransport.connected.load()) return nullptr;
    return loadedClient.load();
}

uint32_t tickOfView(const SequencerState& state, const midi::TransportView& view) {
    if (view.bbtValid) return tickOfBarBeat(state, view.bar, view.beat, view.tick, view.ticksPerBeat);
    return tickOfFrame(state, view.frame, view.sampleRate);
}

// Song ticks by which the master's bars lie ahead of the song's own tempo map at the view's
// frame. The master counts whole ticks of its own, and the server may give its bars of the
// cycle before: that far behind, the two agree.
double masterOffset(const SequencerState& state, const midi::TransportView& view) {
    if (!view.bbtValid) return 0;
    const double barTick = exactTickOfBarBeat(state, view.bar, view.beat, view.tick, view.ticksPerBeat);
    const double frameTick = exactTickOfFrame(state, view.frame, view.sampleRate);
    const double offset = barTick - frameTick;
    const double masterTick = beatLength(signatureAt(state, uint32_t(barTick))) / view.ticksPerBeat;
    const uint32_t periodStart = view.frame - std::min(view.frame, view.periodFrames);
    const double periodTicks = frameTick - exactTickOfFrame(state, periodStart, view.sampleRate);
    if (offset >= -(periodTicks + masterTick) && offset <= masterTick) return 0;
    return offset + masterTick / 2;  // the master's tick ran on by half of one on average
}

// Where the transport now rolling began to roll, or where it stands.
uint32_t transportTick(const SequencerState& state, const midi::TransportView& view) {
    if (!view.rolling) return tickOfView(state, view);
    const double tick = exactTickOfFrame(state, view.rollFrame, view.sampleRate) + masterOffset(state, view);
    return uint32_t(std::clamp(std::floor(tick + 0.5), 0.0, double(kLastTick)));
}

// The song goes to t at once, as the transport went there.
void place(SequencerState& state, uint32_t t) {
    releaseAllPlayers(state, stampAtMs(midi::msClock()));
    locateSong(state, t);
    state.jackTransport.locateReceived.store(uint8_t(1));
}

// Followed, the song is heard an output latency after its step: it stands where the transport
// will be then, counted on from the frame and time of the transport's latest cycle. Locked
// anew (after a start or a jump), the ticks between the song's position and there go out at
// once, in their order; locked, the song is moved whenever it strays from the frames.
void lockToTransport(SequencerState& state, const midi::TransportView& view) {
    const int64_t aheadUs =
        int64_t(int32_t(state.nextDueTime + kOutputLatencyMs - uint32_t(view.cycleUs / 1000))) * 1000 -
        int64_t(view.cycleUs % 1000);
    if (view.cycleUs == 0 || aheadUs <= 0 || aheadUs > kStaleCycleUs) return;
    const bool anew = !followed.locked;
    if (anew) followed.lockTicks = masterOffset(state, view);
    followed.locked = true;
    // The frame heard then, at the pace the server's cycles go.
    const double usPerFrame = view.usPerFrame > 0 ? view.usPerFrame : 1e6 / std::max(view.sampleRate, 1u);
    const uint64_t heardFrame = view.frame + uint64_t(std::llround(double(aheadUs) / usPerFrame));
    const double units =
        (exactTickOfFrame(state, heardFrame, view.sampleRate) + followed.lockTicks) * double(kAccumulatorUnit);
    if (units < 0) return;
    const uint32_t increment = state.tempoIncrement.load();
    const double strayUs = (units - double(state.positionAccumulator)) * (kStepMs * 1000) / std::max(increment, 1u);
    if (!anew && std::fabs(strayUs) <= kStrayUs) return;
    state.positionAccumulator = uint64_t(units);
    setLastIncrement(increment);
}

void moveTransport(midi::TransportClient& client, uint64_t frame) {
    followed.ownLocateNumber = client.locate(uint32_t(frame));
    followed.ownLocate = true;
}

// Engine thread: where the count-in now playing ends (0 = none); taken with the start
// request that began it.
uint32_t countInEnd;

bool countingIn(const SequencerState& state) { return countInEnd != 0 && state.position.load() < countInEnd; }

void startPlaying(SequencerState& state) {
    state.stopped.store(int16_t(0));
    if (state.recordArmed.load() && state.recording.load()) {
        state.recordArmed.store(uint8_t(0));
        state.recordEnabled.store(uint8_t(1));
    }
}

void serveRequests(SequencerState& state, midi::TransportClient& client, const midi::TransportView& view) {
    JackTransportBlock& block = state.jackTransport;
    if (block.stopRequest.exchange(0)) {
        client.stop();
        countInEnd = 0;  // a count-in stopped before its end
    }
    if (block.locateRequest.exchange(0))
        moveTransport(client, frameOfTick(state, block.locateTick.load(), view.sampleRate));
    if (block.startRequest.exchange(0)) {
        countInEnd = block.countInEnd.exchange(0);
        if (view.rolling || countingIn(state))
            startPlaying(state);
        else
            client.start();
    }
    // The count-in is over: the transport starts where the recording begins.
    if (countInEnd != 0 && !state.stopped.load() && state.position.load() >= countInEnd) {
        if (!view.rolling) {
            moveTransport(client, frameOfTick(state, countInEnd, view.sampleRate));
            client.start();
        }
        countInEnd = 0;
    }
}

void follow(SequencerState& state, midi::TransportClient& client) {
    const midi::TransportView view = client.view();
    serveRequests(state, client, view);
    if (!followed.known) {
        followed.known = true;
        followed.jumps = view.jumps;
        followed.rolling = view.rolling;
        followed.standing = !view.rolling && !view.starting;
        followed.lastPosition = state.position.load();
        return;
    }
    // The song went back by itself (the cycle's jump to the left locator): the transport,
    // and every client with it, goes there too.
    if (!state.stopped.load() && state.position.load() < followed.lastPosition && view.rolling)
        moveTransport(client, frameOfTick(state, state.position.load(), view.sampleRate));
    // The program's own locate has arrived (a locate to where the transport stands makes no
    // jump): the song is there already.
    const bool ownArrived = followed.ownLocate && int32_t(view.locatesDone - followed.ownLocateNumber) >= 0;
    if (ownArrived) followed.ownLocate = false;
    const bool jumped = view.jumps != followed.jumps;
    followed.jumps = view.jumps;
    if (jumped) {
        // The song locks again once the transport rolls from where it went.
        followed.locked = false;
        if (!ownArrived && !countingIn(state)) place(state, transportTick(state, view));
    }
    JackTransportBlock& block = state.jackTransport;
    if (view.rolling && !followed.rolling && state.stopped.load()) {
        // The first notes of a start are those where the transport began to roll, however
        // late this turn sees it.
        const uint32_t t = transportTick(state, view);
        const uint32_t position = state.position.load();
        if (t > position + 1 || position > t + 1) place(state, t);
        startPlaying(state);
        followed.locked = false;
        block.startReceived.store(uint8_t(1));
    }
    if (view.rolling && !state.stopped.load() && !followed.ownLocate && !countingIn(state))
        lockToTransport(state, view);
    // A locate while rolling passes through starting: only a real stop stops the song.
    const bool standing = !view.rolling && !view.starting;
    if (standing && !followed.standing && !state.stopped.load() && !countingIn(state)) {
        state.stopped.store(int16_t(1));
        releaseAllPlayers(state, stampAtMs(midi::msClock()));
        block.stopReceived.store(uint8_t(1));
    }
    followed.rolling = view.rolling;
    followed.standing = standing;
    followed.lastPosition = state.position.load();
}

// The song at `tick` (with its fraction), heard at transport frame `frame`, as the timebase
// master reports it; a song that plays moves on from there even while the transport stands.
void publish(const SequencerState& state, midi::TransportClient& client, uint32_t frame, double tick, bool playing) {
    const uint32_t position = uint32_t(std::clamp(tick, 0.0, double(kLastTick)));
    const Signature signature = signatureAt(state, position);
    const BarsBeatsTicks at = positionOf(state, position);
    const int32_t beat = beatLength(signature);
    const double barStart = double(position) - double((at.beats - 1) * beat + at.ticks);
    const Signature earlier = barStart >= 1 ? signatureAt(state, uint32_t(barStart) - 1) : signature;
    midi::LeadPosition lead;
    lead.frame = frame;
    lead.tick = tick;
    lead.playing = playing;
    lead.barStartTick = barStart;
    lead.bar = at.bars;
    lead.beatsPerBar = signature.numerator;
    lead.beatType = signature.denominator;
    lead.ticksPerBeat = beat;
    lead.earlierBeatsPerBar = earlier.numerator;
    lead.earlierBeatType = earlier.denominator;
    lead.earlierTicksPerBeat = beatLength(earlier);
    lead.quartersPerMinute = quartersPerMinute(state.tempoIncrement.load());
    const TempoChange change = lastTempoChange(state, position);
    lead.tempoChangeTick = change.tick;
    lead.earlierQuartersPerMinute = change.earlierQuartersPerMinute;
    client.lead(lead);
}

// Another client holds the timebase: the open client follows it from now on, and the program
// is told once.
void keepOrLoseLead(SequencerState& state, const midi::TransportClient& client) {
    const midi::Timebase timebase = client.timebase();
    if (timebase != midi::Timebase::refused && timebase != midi::Timebase::lost) return;
    openMode = uint8_t(JackTransportMode::follow);
    state.jackTransport.mode.store(openMode);
    state.jackTransport.timebaseTaken.store(uint8_t(timebase));
}

}  // namespace

void serveJackTransport(SequencerState& state) {
    uint8_t wanted = state.jackTransport.mode.load();
    if (wanted == 0 && openMode == 0) return;
    midi::TransportClient* client = loadedClient.load();
    if (!client) {
        const midi::SoundModule* module = midi::soundModule();
        if (!module) return;
        client = &module->jackTransport();
        loadedClient.store(client);
    }
    // The user says TAVELO leads all the same: the engine leads, and once it has given the
    // open client the song's position, the client takes the timebase.
    JackTransportBlock& block = state.jackTransport;
    if (block.takeTimebaseRequest.load()) {
        if (openMode == 0 || !client->alive()) {
            block.takeTimebaseRequest.store(uint8_t(0));
        } else {
            wanted = uint8_t(JackTransportMode::lead);
            block.mode.store(wanted);
            if (!leadReady.load()) return;
            block.takeTimebaseRequest.store(uint8_t(0));
            client->takeTimebase();
            openMode = wanted;
        }
    }
    if (openMode != 0 && (wanted != openMode || !client->alive())) {
        state.jackTransport.connected.store(uint8_t(0));
        client->close();
        openMode = 0;
        retryTurns = wanted == 0 ? 0 : kRetryTurns;
    }
    if (openMode == uint8_t(JackTransportMode::lead)) keepOrLoseLead(state, *client);
    // Joined once the client has seen its first cycle: until then it can tell nothing of the
    // transport, and a song started then could not plan its roll.
    if (openMode != 0 && !state.jackTransport.connected.load() && client->view().cycleUs != 0)
        state.jackTransport.connected.store(uint8_t(1));
    if (wanted == 0 || openMode != 0) return;
    if (wanted == uint8_t(JackTransportMode::lead) && !leadReady.load()) return;
    if (retryTurns > 0) {
        --retryTurns;
        return;
    }
    if (client->open(wanted == uint8_t(JackTransportMode::lead))) {
        openMode = wanted;
        if (openMode == uint8_t(JackTransportMode::lead)) keepOrLoseLead(state, *client);
    } else {
        retryTurns = kRetryTurns;
    }
}

void closeJackTransport(SequencerState& state) {
    state.jackTransport.connected.store(uint8_t(0));
    if (midi::TransportClient* client = loadedClient.load(); client && openMode != 0) client->close();
    openMode = 0;
    retryTurns = 0;
}

void useTransportClient(midi::TransportClient* client) { loadedClient.store(client); }

void followJackTransport(SequencerState& state) {
    midi::TransportClient* client = engineClient(state);
    if (!client || modeOf(state) != JackTransportMode::follow) {
        followed = Link{};
        return;
    }
    follow(state, *client);
}

void startLeadingJackTransport(SequencerState& state) {
    midi::TransportClient* client = engineClient(state);
    const bool running = !state.stopped.load();
    const uint32_t position = state.position.load();
    // A song that has just started, or that counts in towards bar 1, and has no roll planned.
    if (!client || modeOf(state) != JackTransportMode::lead || !running || leading.planned || leading.rolling ||
        (leading.running && position >= kBarOne))
        return;
    const midi::TransportView view = client->view();
    const uint32_t increment = state.tempoIncrement.load();
    if (view.rolling || view.starting || view.cycleUs == 0 || view.periodUs <= 0 || view.sampleRate == 0 ||
        increment == 0)
        return;
    // Times in microseconds from the start of the transport's latest cycle.
    const auto sinceCycle = [&](uint32_t ms) {
        return double(int32_t(ms - uint32_t(view.cycleUs / 1000))) * 1000 - double(view.cycleUs % 1000);
    };
    const uint32_t first = std::max(position, kBarOne);
    const double stepUs = kStepMs * 1000;
    const double heardUs = sinceCycle(state.nextDueTime + kOutputLatencyMs) +
                           (double(first) * kAccumulatorUnit - double(state.positionAccumulator)) * stepUs / increment;
    const double nowUs = sinceCycle(midi::msClock() + 1);  // the clock's whole milliseconds, rounded up
    const double earliestUs = nowUs + (view.startCycles + kPlanCycles) * view.periodUs;
    // A count-in is planned near its end, on a fresh cycle: cycles counted far ahead stray.
    if (heardUs > std::max(earliestUs, nowUs + kOutputLatencyMs * 1000) + view.periodUs) return;
    // The song moves to the nearest cycle start it can still reach: less than a cycle later as
    // it starts, at most half a cycle either way at the end of a count-in.
    double rollUs = std::round(heardUs / view.periodUs) * view.periodUs;
    if (rollUs < earliestUs) rollUs = std::ceil(earliestUs / view.periodUs) * view.periodUs;
    const int64_t shift = std::llround((rollUs - heardUs) * increment / stepUs);
    if (shift > int64_t(state.positionAccumulator)) return;
    state.positionAccumulator = uint64_t(int64_t(state.positionAccumulator) - shift);
    state.targetPosition = uint32_t(state.positionAccumulator / kAccumulatorUnit);
    setLastIncrement(increment);
    const uint64_t frame = frameOfTick(state, first, view.sampleRate);
    const uint64_t rollAt = view.cycleUs + uint64_t(std::llround(rollUs));
    client->startAt(uint32_t(frame), rollAt);
    // The anchor for what is published: the frame at the first whole millisecond of the song's
    // first transport tick.
    const uint64_t dueUs = rollAt - kOutputLatencyMs * 1000;
    leading.dueMs = uint32_t((dueUs + 999) / 1000);
    leading.frame = frame + ((dueUs + 999) / 1000 * 1000 - dueUs) * view.sampleRate / 1000000;
    leading.startFrame = uint32_t(frame);
    leading.planned = true;
    leading.known = true;
    leading.running = true;
    leading.lastPosition = position;
}

void leadJackTransport(SequencerState& state) {
    midi::TransportClient* client = loadedClient.load();
    const bool running = !state.stopped.load();
    if (!client || modeOf(state) != JackTransportMode::lead || !state.jackTransport.connected.load()) {
        leading.known = false;
        leading.planned = false;
        leading.running = running;
        leadReady.store(client && modeOf(state) == JackTransportMode::lead);
        if (leadReady.load()) publish(state, *client, 0, state.position.load(), false);
        return;
    }
    const uint32_t rate = client->view().sampleRate;
    const uint32_t position = state.position.load();
    // The transport's time 0 is bar 1: a count-in or lead-in plays before it rolls.
    const bool rolls = running && position >= kBarOne;
    const bool moved = !leading.known || position < leading.lastPosition ||
                       position > leading.lastPosition + (running ? kJumpTicks : 0);
    // A song that stops or moves before its planned roll calls the roll off.
    if (leading.planned && (moved || !running)) {
        leading.planned = false;
        client->stop();
    }
    if (moved || (rolls && !leading.rolling && !leading.planned)) {
        leading.frame = frameOfTick(state, position, rate);
        leading.dueMs = state.nextDueTime;
        client->locate(uint32_t(leading.frame));
    }
    if (rolls && !leading.rolling && !leading.planned) client->start();
    if (!rolls && leading.rolling) {
        client->stop();
        // Standing, JACK asks the master nothing: without a locate other clients would read the
        // last rolling cycle's bars, a cycle off the song's and off the transport's frame.
        leading.frame = frameOfTick(state, position, rate);
        leading.dueMs = state.nextDueTime;
        client->locate(uint32_t(leading.frame));
    }
    // Standing, the frame stays where the song stopped, not where it started rolling: a
    // cycle still rolling as the stop arrives carries the song on from there.
    if (!rolls && !leading.planned) {
        leading.frame = uint64_t(leadFrameNow(state, rate));
        leading.dueMs = state.nextDueTime;
    }
    if (rolls) leading.planned = false;
    leading.known = true;
    leading.running = running;
    leading.rolling = rolls;
    leading.lastPosition = position;
    // Counting in, and until its first transport tick is due, the song stands, for the
    // transport, at that tick (a count-in's is bar 1, time 0).
    const bool countIn = running && position < kBarOne && !leading.planned;
    if (countIn || leading.planned || (running && int32_t(state.nextDueTime - leading.dueMs) < 0))
        publish(state, *client, countIn ? 0 : leading.startFrame, std::max(position, kBarOne), true);
    else
        publish(state, *client, uint32_t(leadFrameNow(state, rate)),
                running ? double(state.positionAccumulator) / kAccumulatorUnit : double(position), running);
    leadReady.store(true);
}
