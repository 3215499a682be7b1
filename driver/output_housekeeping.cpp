/*
 * Runs the engine's periodic chores and sends the chase table. Request flags set elsewhere are
 * each served once and then cleared. Pending mixer edits are sent, and a preview note is started
 * or ended after 250 ms. Take notes are served and lost devices are noted. Every message of a run
 * goes out at one stamp, kOutputLatencyMs after the given time. releaseLostPorts ends notes on
 * ports whose device was lost.
 */
#include "driver/engine.h"
#include "driver/midi_input.h"
#include "driver/midi_input_record.h"
#include "driver/output.h"
#include "platform/midi/devices.h"

namespace {

constexpr uint32_t kPreviewLengthMs = 250;

// The one preview note still sounding, with the status and port needed to end it and its end time
// in ms.
struct PreviewNote {
    bool sounding;
    uint8_t status;
    uint8_t note;
    uint8_t port;
    uint32_t endTime;
};
PreviewNote preview;

// Performs a request if it is set and clears it.
template <typename Action>
void serve(Shared<uint8_t>& request, Action action) {
    // No request means no action. A set request is cleared only after its action has run.
    if (!request.load()) return;
    action();
    request.store(0);
}

void onBothPorts(SequencerState& state, MidiStamp stamp, uint8_t statusBase, uint8_t data1, uint8_t data2) {
    for (uint8_t n = 0; n < kChannelCount; ++n)
        for (uint8_t port = 0; port < kPortCount; ++port) sendShort(state, stamp, port, uint8_t(statusBase | n), data1, data2);
}

void releaseThruNotes(SequencerState& state, MidiStamp stamp) {
    // The port byte is where rememberThruNote left it. Each pair is sent as its note-off with
    // velocity 64 until the zero status.
    const uint8_t port = state.thruNotesStart[-4];
    for (uint8_t* entry = state.thruNotesStart; entry < state.thruNotesWrite && entry[0]; entry += 2)
        sendShort(state, stamp, port, entry[0], entry[1], 64);
    state.thruNotesWrite = state.thruNotesStart;
    *state.thruNotesStart = 0;
}

void resetControllers(SequencerState& state, MidiStamp stamp) {
    for (uint8_t n = 0; n < kChannelCount; ++n)
        for (uint8_t port = 0; port < kPortCount; ++port) {
            // Centres pitch bend (LSB 0, MSB 64), zeroes modulation and channel pressure, lifts
            // the sustain pedal and turns all notes off, on every channel of both ports.
            sendShort(state, stamp, port, uint8_t(0xE0 | n), 0, 64);
            sendShort(state, stamp, port, uint8_t(0xB0 | n), 1, 0);
            sendShort(state, stamp, port, uint8_t(0xD0 | n), 0, 0);
            sendShort(state, stamp, port, uint8_t(0xB0 | n), 64, 0);
            sendShort(state, stamp, port, uint8_t(0xB0 | n), 123, 0);
        }
}

// While recording, mixer values take the way through the byte queue, so that they are
// recorded and reach the output through thru.
void sendMixerValue(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    if (state.recording.load()) {
        queueByte(state, status);
        queueByte(state, data1);
        // Program change and channel pressure carry one data byte.
        if (status < 0xC0 || status > 0xDF) queueByte(state, data2);
    } else {
        sendUntracked(state, stamp, port, status, data1, data2);
    }
}

// Takes a pending value: true (with the value) when one was waiting.
bool takePending(Shared<int16_t>& pending, int16_t& value) {
    value = pending.load();
    // -1 marks a slot with nothing pending.
    if (value == -1) return false;
    pending.store(-1);
    return true;
}

void sendPendingMixerValues(SequencerState& state, MidiStamp stamp) {
    const int16_t port = state.pendingMixerPort.load();
    if (port == -1) return;
    // pendingMixerPort -1 means no edits; any value other than 0 means port B.
    const uint8_t p = port == 0 ? 0 : 1;
    MixerPortBlock& mixer = state.mixerPort[p];
    for (uint8_t n = 0; n < kChannelCount; ++n) {
        const uint8_t controller = uint8_t(0xB0 | n);
        int16_t value;
        // Bank select takes effect with the next program change, so the channel's program follows
        // the bank. Value 261 goes out as MSB 2 and LSB 5.
        if (takePending(mixer.pendingBank[n], value)) {
            sendMixerValue(state, stamp, p, controller, state.bankMsbController, uint8_t((value / 128) & 0x7F));
            sendMixerValue(state, stamp, p, controller, state.bankLsbController, uint8_t(value % 128));
            sendMixerValue(state, stamp, p, uint8_t(0xC0 | n), uint8_t(mixer.mixerProgram[n].load() & 0x7F), 0);
        }
        if (takePending(mixer.pendingProgram[n], value)) sendMixerValue(state, stamp, p, uint8_t(0xC0 | n), uint8_t(value & 0x7F), 0);
        if (takePending(mixer.pendingVolume[n], value)) sendMixerValue(state, stamp, p, controller, state.faderController, uint8_t(value & 0x7F));
        if (takePending(mixer.pendingPan[n], value)) sendMixerValue(state, stamp, p, controller, state.panController, uint8_t(value & 0x7F));
        if (takePending(mixer.pendingReverb[n], value)) sendMixerValue(state, stamp, p, controller, state.reverbController, uint8_t(value & 0x7F));
        if (takePending(mixer.pendingChorus[n], value)) sendMixerValue(state, stamp, p, controller, state.chorusController, uint8_t(value & 0x7F));
    }
    // Cleared once, after every channel of the port has been served.
    state.pendingMixerPort.store(int16_t(-1));
}

void endPreview(SequencerState& state, MidiStamp stamp) {
    // The same status with velocity 0 ends a note-on, as a zero-velocity note-on.
    sendShort(state, stamp, preview.port, preview.status, preview.note, 0);
    preview.sounding = false;
}

void servePreview(SequencerState& state, MidiStamp stamp, uint32_t nowMs) {
    if (state.previewRequest.load()) {
        if (preview.sounding) endPreview(state, stamp);
        const uint8_t status = state.previewStatus;
        sendShort(state, stamp, state.previewPort, status, state.previewNote, state.previewVelocity);
        // Only statuses below 0xA0 (note-off and note-on) are remembered and ended later. Other
        // statuses are only sent.
        if (status < 0xA0) preview = {true, status, state.previewNote, state.previewPort, nowMs + kPreviewLengthMs};
        state.previewRequest.store(uint8_t(0));
    } else if (preview.sounding && int32_t(nowMs - preview.endTime) >= 0) {
        endPreview(state, stamp);
    }
}

// A device that went away while open (its server stopped) counts as missing, as if it had
// failed to open; port B, as at opening, is not reported.
void noticeLostDevices(SequencerState& state) {
    if (midi::outputLost(state.midiOutA.load()) || midi::inputLost(state.midiIn.load()))
        state.deviceMissing.store(int16_t(1));
}

}  // namespace

void releaseLostPorts(SequencerState& state, MidiStamp stamp) {
    // Bit 0 asks for port A and bit 1 for port B.
    const uint8_t ports = state.lostPortReleaseRequest.load();
    if (!ports) return;
    for (uint8_t port = 0; port < kPortCount; ++port) {
        if (!(ports & (1u << port))) continue;
        releasePort(state, stamp, port);
        // Thru notes are released only when their stored port maps to the port being released.
        if (state.thruNotesStart && (state.thruNotesStart[-4] == 0 ? 0 : 1) == port) releaseThruNotes(state, stamp);
    }
    state.lostPortReleaseRequest.store(0);
}

void runHousekeeping(SequencerState& state, uint32_t nowMs) {
    // One stamp serves every request in this run.
    const MidiStamp stamp = stampAtMs(nowMs + kOutputLatencyMs);
    serve(state.releaseAllRequest, [&] {
        releaseAllPlayers(state, stamp);
        releaseSustain(state, stamp);
    });
    serve(state.releaseTrackRequest, [&] {
        // releaseTrackSet is capped at 2, and the index wraps at kTracksPerPattern.
        const int player = state.releaseTrackSet < 2 ? state.releaseTrackSet : 2;
        releaseTrackNotes(state, stamp, player, state.releaseTrackIndex % kTracksPerPattern);
    });
    serve(state.releaseThruRequest, [&] { releaseThruNotes(state, stamp); });
    serve(state.allNotesOffRequest, [&] { onBothPorts(state, stamp, 0xB0, 123, 0); });
    serve(state.resetControllersRequest, [&] { resetControllers(state, stamp); });
    serve(state.fullVolumeRequest, [&] { onBothPorts(state, stamp, 0xB0, 7, 127); });
    sendPendingMixerValues(state, stamp);
    servePreview(state, stamp, nowMs);
    serveTakeNotes(state, nowMs);
    noticeLostDevices(state);
}

// Sends every chase item with a tick other than -1, for each channel and port, using the item's
// own status. Controller numbers are fixed (0, 32, 7, 91, 10, 11, 93) and not the configured ones.
// A program change sends its value as data1. Pitch bend goes out with 64 as data1 and the value as
// data2.
void sendChase(SequencerState& state, MidiStamp stamp) {
    // Items in the table: program, bank MSB, bank LSB, volume, reverb, chorus, pan,
    // expression, pitch bend. Sent: banks first, then program, then the controllers.
    enum { program, bankMsb, bankLsb, volume, reverb, chorus, pan, expression, pitchBend };
    struct Send {
        int item;
        int controller;  // -1: program change, -2: pitch bend
    };
    static constexpr Send order[] = {{bankMsb, 0},  {bankLsb, 32}, {program, -1},    {volume, 7},    {reverb, 91},
                                     {pan, 10},     {expression, 11}, {chorus, 93}, {pitchBend, -2}};
    for (int n = 0; n < kChannelCount; ++n)
        for (uint8_t port = 0; port < kPortCount; ++port)
            for (const Send& send : order) {
                const ChaseItem& item = state.chase[port][n][send.item];
                if (item.tick == -1) continue;
                const uint8_t value = item.value & 0x7F;
                if (send.controller == -1)
                    sendShort(state, stamp, port, item.status, value, 0);
                else if (send.controller == -2)
                    sendShort(state, stamp, port, item.status, 64, value);
                else
                    sendShort(state, stamp, port, item.status, uint8_t(send.controller), value);
            }
}

// Forgets a sounding preview without sending its end.
void resetPreview() { preview = PreviewNote{}; }
