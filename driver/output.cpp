#include "driver/output.h"

#include <atomic>

#include "driver/midi_input.h"
#include "platform/midi/devices.h"

namespace {

MidiStamp currentStamp;

MidiHandle portHandle(const SequencerState& state, uint8_t port) { return port == 0 ? state.midiOutA : state.midiOutB; }

int16_t atMost16383(int value) { return int16_t(value > 16383 ? 16383 : value); }

}  // namespace

void setOutputStamp(MidiStamp stamp) { currentStamp = stamp; }
MidiStamp outputStamp() { return currentStamp; }

void sendUntracked(SequencerState& state, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    MidiHandle handle = portHandle(state, port);
    if (handle) midi::sendShort(handle, status, data1, data2, currentStamp);
}

void sendShort(SequencerState& state, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    sendUntracked(state, port, status, data1, data2);
    trackSent(state, port, status, data1, data2);
}

void sendAndEcho(SequencerState& state, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    if (state.internalRecordSource == port + 1) {
        queueByte(state, status);
        queueByte(state, data1);
        if (status < 0xC0 || status > 0xDF) queueByte(state, data2);
    }
    sendShort(state, port, status, data1, data2);
}

void trackSent(SequencerState& state, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    MixerPortBlock& mixer = state.mixerPort[port == 0 ? 0 : 1];
    const int n = status & 0x0F;
    if (status >= 0xB0 && status <= 0xBF) {
        if (data1 == state.faderController) {
            if (mixer.groupOverflowValid == 0) {
                for (int16_t& overflow : mixer.groupOverflow) overflow = 0;
                mixer.groupOverflowValid = 1;
            }
            mixer.sentVolume[n].store(int16_t(data2));
        } else if (data1 == state.panController) {
            mixer.sentPan[n].store(int16_t(data2));
        } else if (data1 == state.chorusController) {
            mixer.sentChorus[n].store(int16_t(data2));
        } else if (data1 == state.reverbController) {
            mixer.sentReverb[n].store(int16_t(data2));
        } else if (data1 == state.bankMsbController) {
            mixer.sentBank[n].store(atMost16383(data2 * 128));
        } else if (data1 == state.bankLsbController) {
            mixer.sentBank[n].store(atMost16383(mixer.sentBank[n].load() + data2));
        } else {
            return;
        }
    } else if (status >= 0xC0 && status <= 0xCF) {
        mixer.sentProgram[n].store(int16_t(data1));
    } else {
        return;
    }
    state.mixerChangedPorts.fetchOr(uint16_t(1u << (port == 0 ? 0 : 1)));
}
