/*
 * Plays one tick. playTick reads input and handles punch, cycle, the conductor chains and song
 * mode, then sends the MIDI clock. It then runs player 0, and players 1 and 2 in song or takes
 * mode, before the click and the step of the position. playPlayer walks each track's chain up to
 * that track's own position, which loops on its own. playRecord applies the track's port, channel,
 * transpose, velocity and compression and the mixer's mute and solo before sending, and notes what
 * sounds so it can be released.
 */
#include "driver/engine.h"
#include "driver/midi_input.h"
#include "driver/output.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

uint8_t clamp(int value, int low, int high) { return uint8_t(value < low ? low : value > high ? high : value); }

// One record of track i: the track's settings, the mixer's mute and solo, then out.
void playRecord(SequencerState& state, MidiStamp stamp, int player, int i, TrackSlot& slot, EventRecord* r) {
    state.outputPort = slot.port == 0 ? 0 : 1;
    state.playVelocity = slot.velocity;
    state.playChannel = slot.channel;
    state.playTranspose = slot.transpose;
    state.playCompress = slot.compress;
    state.playTrack = uint8_t(i);

    uint8_t status = r->status();
    if (status == kStatusSysex) {
        sendSysex(state, stamp, slot);
        return;
    }
    if (status < 0x80 || status >= 0xF0) return;  // text and the conductor's records are not sent

    // A track channel below 16 replaces the record's channel; 16 keeps the record's own.
    if (state.playChannel < 16) status = uint8_t((status & 0xF0) | state.playChannel);
    const uint8_t kind = status & 0xF0;
    const uint8_t channel = status & 0x0F;
    const uint8_t port = state.outputPort;
    (port == 0 ? state.lastStatusA : state.lastStatusB) = status;

    uint8_t data1 = r->data1();
    uint8_t data2 = r->data2();
    // Note-off, note-on and poly pressure are transposed and clamped, so 120 transposed by +12
    // gives 127.
    if (kind <= 0xA0) {
        int note = data1;
        if (state.songMode && state.noSongTranspose[port][channel] == 0) note += state.songTranspose;
        note += state.playTranspose;
        data1 = clamp(note, 0, 127);
        // notePlayed reads playNote to store or find the entry.
        if (kind <= 0x90) state.playNote = data1;
    }
    const bool noteOn = kind == 0x90 && data2 > 0;
    if (noteOn) {
        int v = data2;
        // Compression pulls velocity toward 64: with compress 1, a velocity of 100 becomes (36 >>
        // 1) + 64 = 82. The track's velocity offset is then added and the result kept within
        // 1..127.
        if (state.playCompress > 0) v = ((v - 64) >> state.playCompress) + 64;
        v += state.playVelocity;
        data2 = clamp(v, 1, 127);
    }
    // Program change and channel pressure have one data byte, so the second is zeroed.
    if (kind == 0xC0 || kind == 0xD0) data2 = 0;

    if (state.showActivity) {
        if (noteOn) {
            state.trackActivity[i].store(uint8_t(1));
            state.trackLevel[i].store(data2);
        } else if (kind != 0x80 && kind != 0x90) {
            state.trackActivity[i].store(uint8_t(1));
            state.trackLevel[i].store(uint8_t(0x80));
        }
    }
    // The pedal state is recorded even when the mixer then mutes the message.
    if (kind == 0xB0 && data1 == 64) trackSustain(port, status, data2);

    const MixerPortBlock& mixer = state.mixerPort[port];
    if (mixer.mute[channel] || (mixer.anySolo && !mixer.solo[channel])) return;
    // While catching up, only note-ons are held back; note-offs and other messages still go out.
    if (noteOn && engineCatchingUp()) return;
    sendAndEcho(state, stamp, port, status, data1, data2);
    // The playing list changes only for messages actually sent.
    if (kind <= 0x90) notePlayed(state, player, i, status, data2);
    if (kind == 0x90) state.channelMeter[port].noteSeen[channel].store(int16_t(1));
}

// A track is silent when it is muted, its enabled value is anything but 1, or bit i of the entry's
// mute mask is set.
bool silenced(const SequencerState& state, int player, int i, const TrackSlot& slot, const ArrangementEntry& entry) {
    return slot.mute || state.trackEnabled[player][i] != 1 || (entry.muteMask & (1u << i));
}

}  // namespace

void playPlayer(SequencerState& state, MidiStamp stamp, int player) {
    ArrangementEntry* entry = state.playEntry[player];
    if (!entry || !entry->pattern) return;
    uint32_t* positions = state.trackPosition[player];
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& slot = entry->pattern->track[i];
        const uint32_t p = positions[i];
        if (slot.hasData && slot.playEvent) {
            while (true) {
                EventRecord* r = slot.playEvent;
                if (isChainEnd(r) || r->tick() > p) break;
                const uint8_t status = r->status();
                // Messages from 0x90 to 0xEF that lie behind the position are skipped rather than
                // sent late; note-offs and other records still play.
                if (r->tick() < p && status >= 0x90 && status <= 0xEF) {
                    slot.playEvent = nextSlot(state, r);
                    continue;
                }
                if (!silenced(state, player, i, slot, *entry)) playRecord(state, stamp, player, i, slot, r);
                slot.playEvent = nextEvent(state, slot.playEvent);
            }
            // At its loop end the track's notes end and it restarts at bar one; the position is
            // set one short because the step below brings it to kBarOne.
            if (p == slot.loopEnd) {
                releaseTrackNotes(state, stamp, player, i);
                seekTrack(state, slot, kBarOne);
                positions[i] = kBarOne - 1;
            }
        }
        ++positions[i];
    }
}

bool playTick(SequencerState& state) {
    // Every message of this tick is stamped with the tick's ideal time plus the output latency.
    const MidiStamp stamp{tickTimeUs(state, state.position.load()) + kOutputLatencyMs * 1000};
    parseInput(state);
    if (state.punchEnabled.load()) {
        const uint32_t position = state.position.load(), left = state.leftLocator.load();
        // Punch-in happens within the 23 ticks up to the left locator: for a left locator of 768,
        // at any position from 745 to 768. Punch-out happens only on the right locator, and only
        // when it lies more than 24 ticks past the left one.
        if (position + 23 >= left && position <= left) punchIn(state);
        if (position > left + 24 && position == state.rightLocator.load()) punchOut(state);
    }
    // A stop from the cycle or the song end ends the tick before any player runs.
    if (state.cycleOn.load() && !cycleCheck(state, stamp)) return false;
    if (state.tempoTrackOn) applyTempoRecords(state);
    if (state.signatureTrackOn) applySignatureRecord(state);
    state.songTranspose = 0;
    if (state.songMode && !songAdvance(state, stamp)) return false;
    // A MIDI clock goes out every kClockTicks ticks, held back while the count-in after a cycle
    // jump runs down.
    if (state.clockOut && state.position.load() % kClockTicks == 0 && state.countInTicks.load() == 0)
        sendShort(state, stamp, 0, 0xF8, 0, 0);

    // Only the player being edited lights the track activity.
    state.showActivity = state.editParallel == 0;
    playPlayer(state, stamp, 0);
    if (state.songMode) {
        state.showActivity = state.editParallel == 1;
        // songTranspose is zeroed again so that a value set during player 0 does not carry over to
        // the later players.
        state.songTranspose = 0;
        playPlayer(state, stamp, 1);
    }
    if (state.takesMode) {
        state.showActivity = 0;
        state.songTranspose = 0;
        playPlayer(state, stamp, 2);
    }
    beatCounterAndClick(state, stamp);
    // A second parse takes the input that arrived while this tick played, before the position
    // moves on.
    parseInput(state);

    state.position.store(state.position.load() + 1);
    if (const uint32_t countIn = state.countInTicks.load()) state.countInTicks.store(countIn - 1);
    if (state.syncTickCredit > -128) --state.syncTickCredit;
    return true;
}
