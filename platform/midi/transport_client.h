#pragma once
#include <cstdint>

// The JACK transport, in a client of its own in the sound module. Opening and closing run
// on an ordinary thread; everything else is lock-free and may be called from the engine:
// requests are performed by the client's process callback in JACK's next cycle, and what
// the transport says is what that callback saw in its latest cycle.

namespace midi {

struct TransportView {
    bool rolling = false;
    // Between a start or a locate while rolling and the rolling itself, while slow clients
    // get ready: neither stopped nor rolling.
    bool starting = false;
    uint32_t frame = 0;
    // When the cycle that began at `frame` began: microseconds on the msClock time line.
    uint64_t cycleUs = 0;
    uint32_t sampleRate = 0;
    // How long a cycle lasts, in microseconds, and how many cycles the transport takes from a
    // start to its first rolling cycle (as the client last saw it).
    double periodUs = 0;
    uint32_t startCycles = 2;
    uint32_t periodFrames = 0;
    // Microseconds a frame as the server's cycles have lately begun: a dummy server that
    // falls behind the clock, and its clock filter catching up, stray from the sample rate.
    double usPerFrame = 0;
    // Counts the cycles whose frame did not follow on from the cycle before: every locate,
    // by any client.
    uint32_t jumps = 0;
    // The frame the transport last began to roll from (after a stop or a jump).
    uint32_t rollFrame = 0;
    // The number (from locate) of this client's latest locate that has taken effect.
    uint32_t locatesDone = 0;
    // Bars and beats from the transport's timebase master, when one gives them. A server may
    // give them as the master answered a cycle before (PipeWire does).
    bool bbtValid = false;
    int32_t bar = 0;   // from 1
    int32_t beat = 0;  // from 1
    int32_t tick = 0;
    double ticksPerBeat = 0;
    double beatsPerMinute = 0;
    float beatsPerBar = 0;
    float beatType = 0;
};

// What the timebase master reports: the song at `tick`, heard at transport frame `frame`,
// and its bar there; the client carries it on to each cycle's frame while the song plays,
// and reports `tick` itself while it stands.
struct LeadPosition {
    uint32_t frame = 0;
    double tick = 0;           // song ticks (192 to the quarter note)
    bool playing = false;      // the song moves on from `tick`, the transport rolling or not
    double barStartTick = 0;   // the bar that holds `tick`
    int32_t bar = 1;           // that bar's number, from 1
    int32_t beatsPerBar = 4;
    int32_t beatType = 4;
    int32_t ticksPerBeat = 192;
    // The meter of the bar before `bar`: a frame before the bar's start is reported in it.
    int32_t earlierBeatsPerBar = 4;
    int32_t earlierBeatType = 4;
    int32_t earlierTicksPerBeat = 192;
    double quartersPerMinute = 120;
    // The latest tempo change at or before `tick` (0 = none), and the tempo before it: a
    // frame before the change is reported in that tempo.
    double tempoChangeTick = 0;
    double earlierQuartersPerMinute = 120;
};

// Whether a client opened to lead is the timebase master: it claims the timebase only when no
// other client holds it, and another client may take it later.
enum class Timebase : uint8_t { notAsked, held, refused, lost };

class TransportClient {
public:
    virtual ~TransportClient() = default;
    // lead: become the transport's timebase master unless another client is. False when no
    // server answers.
    virtual bool open(bool lead) = 0;
    virtual void close() = 0;
    // Open and its server still there.
    virtual bool alive() const = 0;
    virtual TransportView view() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Lead: the transport stands at `frame` at once and rolls from it in the cycle that begins
    // at `rollUs` (the msClock time line, on a cycle's start as the view counts them); stop()
    // calls it off.
    virtual void startAt(uint32_t frame, uint64_t rollUs) = 0;
    // Returns the locate's number, counted from 1 since the client opened.
    virtual uint32_t locate(uint32_t frame) = 0;
    virtual void lead(const LeadPosition& position) = 0;
    // Cycles the timebase callback has answered since the client opened.
    virtual uint64_t timebaseAnswers() const = 0;
    virtual Timebase timebase() const = 0;
    // Open: becomes the timebase master, taking it from any client that holds it (the user
    // says so). Ordinary thread.
    virtual void takeTimebase() = 0;
};

}  // namespace midi
