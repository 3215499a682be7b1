/*
 * Starts a recording from the top of the pattern, or of the song entry in song mode, with a
 * count-in. recordFromStart settles the sources, the record pattern, the start, the take offset
 * and the count-in, then locates there and starts the engine unless external sync is on.
 */
#include "transport/record_start.h"

#include <algorithm>

#include "state/engine_lock.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/record_store.h"
#include "transport/engine_control.h"
#include "transport/record_takes.h"
#include "transport/transport_control.h"

void recordFromStart(Transport& transport, RecordMode mode) {
    SequencerState& state = *transport.state;
    stopTransport(transport, 0);
    if (mixerPortDiffers(transport)) return;
    state.punchEnabled.store(uint8_t(0));
    if (state.internalRecordSource) {
        // The question comes before the halt; a decline restores the saved settings and drops the
        // internal source.
        const bool declined = transport.ask && transport.ask(kInternalRecordingQuestion, false) == Answer::no;
        // The engine reads these as input arrives, also while stopped.
        EngineHalt engine(state);
        if (declined) {
            restoreInternalSaved(transport);
            state.internalRecordSource = 0;
        } else {
            state.thruOn.store(0);
            transport.resetOnStop = false;
            state.clickOn = 0;
        }
    }
    const int entry = state.songEntry.load();
    if (state.songMode)
        state.recordPattern = state.editParallel ? kParallelPattern : arrangementEntry(state, entry).patternNumber;
    else
        state.recordPattern = state.currentPattern;
    uint32_t start = kBarOne;
    if (state.cycleOn.load()) {
        start = state.leftLocator.load();
        startTakes(state);
    }
    state.recordOffset = 0;
    const uint32_t entryBegin = state.songMode ? entryStart(state, entry) : kBarOne;
    const uint32_t bar = uint32_t(barLength(signatureAt(state, entryBegin > 0 ? entryBegin - 1 : 0)));
    const uint32_t upbeat = state.songMode ? arrangementEntry(state, entry).upbeat : 0;
    // Upbeat rounded up to whole bars: upbeat 100 with a 384-tick bar gives 384, and upbeat 0
    // gives 0.
    const uint32_t pickup = (upbeat + bar - 1) / bar * bar;
    if (state.songMode && !state.cycleOn.load()) start = entryBegin > pickup ? entryBegin - pickup : 0;
    if (state.songMode && !state.editParallel) {
        // Take ticks are song ticks less this offset, so the entry's start lands on kBarOne.
        state.recordOffset = int32_t(entryBegin) - int32_t(kBarOne);
        const bool outside = state.leftLocator.load() < uint32_t(state.recordOffset) ||
                             arrangementEntry(state, entry).end < state.rightLocator.load();
        if (state.cycleOn.load() && outside && transport.ask &&
            transport.ask(kLocatorsOutsideQuestion, false) != Answer::yes) {
            // Locators outside the entry need a yes; any other answer leaves takes mode and
            // records nothing.
            state.takesMode = 0;
            return;
        }
    }
    const uint32_t countIn = std::min<uint32_t>(transport.twoBarCountIn ? 2 * bar : bar, kBarOne);
    const uint32_t recordStart = start;
    // Without cycle, a song upbeat that is not whole bars gets no count-in, since the rounded
    // pickup already leads in. Example with a 384-tick bar: upbeat 100 starts 384 ticks early,
    // upbeat 384 starts 384 ticks plus the count-in early.
    if (!(state.songMode && upbeat % bar != 0 && !state.cycleOn.load())) start = start > countIn ? start - countIn : 0;
    transport.trackBefore.kept = false;
    transport.replacing = mode == RecordMode::replace;
    if (mode == RecordMode::replace && slotOf(state, state.recordPattern, state.currentTrack).hasData) {
        holdTrack(transport, state.recordPattern, state.currentTrack);
    }
    startWriting(state);
    locate(transport, start);
    if (state.clockOut) {
        // At bar one the MIDI Start byte is sent; elsewhere Song Position is sent first, then
        // Continue.
        if (state.position.load() == kBarOne) {
            sendSystemMessage(transport, 0xFA, 0, 0);
            waitMs(transport, 100);
            state.countInTicks.store(uint32_t(0));
        } else {
            sendSongPosition(transport, state.position.load());
            waitMs(transport, 100);
            sendSystemMessage(transport, 0xFB, 0, 0);
        }
    }
    state.recordClick = 1;
    state.recording.store(int16_t(1));
    // Under external sync, recording is not enabled and the engine is not started here.
    if (state.externalSync.load()) {
        state.syncLocated.store(int16_t(1));
        return;
    }
    state.recordEnabled.store(uint8_t(1));
    // Followed, the count-in plays before the transport rolls, which it does where the
    // recording begins.
    if (followsJackTransport(state) && state.position.load() < recordStart)
        state.jackTransport.countInEnd.store(recordStart);
    startEngine(transport);
}

void recordFromStartAsking(Transport& transport) {
    SequencerState& state = *transport.state;
    RecordMode mode = RecordMode::replace;
    // Cancel ends the call, yes overdubs, and any other answer replaces.
    if (transport.mixerOpen && slotOf(state, state.currentPattern, state.currentTrack).hasData && transport.ask) {
        const Answer answer = transport.ask(kOverdubQuestion, true);
        if (answer == Answer::cancel) return;
        if (answer == Answer::yes) mode = RecordMode::overdub;
    }
    recordFromStart(transport, mode);
}
