/*
 * Sends short messages to ports A and B. For each port and channel it keeps the last bank, program
 * and mixer values sent: the values go in the state's mixer block, and bits in sentKinds record
 * which were ever sent. sendShort sends and then tracks. resendPortValues replays through
 * sendUntracked, so replaying marks nothing. sendAndEcho also puts the message into the input byte
 * queue when its port is the internal record source.
 */
#include "driver/output.h"

#include <atomic>

#include "driver/midi_input.h"
#include "platform/midi/devices.h"

namespace {

// Which of a channel's values went out on each port, so that a device opened anew gets them
// again (and no value the song never set).
enum SentKind : uint8_t { sentProgramBit = 1, sentBankBit = 2, sentVolumeBit = 4, sentPanBit = 8, sentChorusBit = 16,
                          sentReverbBit = 32 };
// Bits are only ever set in this file, so a kind once sent is resent on every reopening.
std::atomic<uint8_t> sentKinds[kPortCount][kChannelCount];

MidiHandle portHandle(const SequencerState& state, uint8_t port) {
    // Any port other than 0 means B.
    return (port == 0 ? state.midiOutA : state.midiOutB).load();
}

int16_t atMost16383(int value) { return int16_t(value > 16383 ? 16383 : value); }

}  // namespace

void sendUntracked(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    MidiHandle handle = portHandle(state, port);
    if (handle) midi::sendShort(handle, status, data1, data2, stamp);
}

void sendShort(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    sendUntracked(state, stamp, port, status, data1, data2);
    trackSent(state, port, status, data1, data2);
}

void sendAndEcho(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    // internalRecordSource holds port+1, so 0 matches no port.
    if (state.internalRecordSource == port + 1) {
        queueByte(state, status);
        queueByte(state, data1);
        // Program change (0xCn) and channel pressure (0xDn) carry one data byte, so the second is
        // left out.
        if (status < 0xC0 || status > 0xDF) queueByte(state, data2);
    }
    sendShort(state, stamp, port, status, data1, data2);
}

void trackSent(SequencerState& state, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2) {
    MixerPortBlock& mixer = state.mixerPort[port == 0 ? 0 : 1];
    const int n = status & 0x0F;
    std::atomic<uint8_t>& kinds = sentKinds[port == 0 ? 0 : 1][n];
    // A controller marks the bit of the configured controller that data1 matches. Any other
    // controller returns below without flagging the port as changed.
    if (status >= 0xB0 && status <= 0xBF) {
        kinds.fetch_or(data1 == state.faderController         ? sentVolumeBit
                       : data1 == state.panController        ? sentPanBit
                       : data1 == state.chorusController     ? sentChorusBit
                       : data1 == state.reverbController     ? sentReverbBit
                       : data1 == state.bankMsbController || data1 == state.bankLsbController ? sentBankBit
                                                                                            : 0);
        if (data1 == state.faderController) {
            // The first volume after groupOverflowValid was cleared zeroes the group overflows.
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
            // MSB sets value*128 and drops the earlier LSB; LSB then adds onto that, capped at
            // 16383. MSB 2 followed by LSB 5 gives 261.
            mixer.sentBank[n].store(atMost16383(data2 * 128));
        } else if (data1 == state.bankLsbController) {
            mixer.sentBank[n].store(atMost16383(mixer.sentBank[n].load() + data2));
        } else {
            return;
        }
    } else if (status >= 0xC0 && status <= 0xCF) {
        kinds.fetch_or(sentProgramBit);
        mixer.sentProgram[n].store(int16_t(data1));
    } else {
        return;
    }
    // Bit 0 flags port A and bit 1 flags port B as changed.
    state.mixerChangedPorts.fetchOr(uint16_t(1u << (port == 0 ? 0 : 1)));
}

void resendPortValues(SequencerState& state, MidiStamp stamp, uint8_t port) {
    const MixerPortBlock& mixer = state.mixerPort[port == 0 ? 0 : 1];
    for (int n = 0; n < kChannelCount; ++n) {
        const uint8_t kinds = sentKinds[port == 0 ? 0 : 1][n].load();
        const auto controller = [&](uint8_t bit, uint8_t number, int16_t value) {
            if (kinds & bit) sendUntracked(state, stamp, port, uint8_t(0xB0 | n), number, uint8_t(value & 0x7F));
        };
        // The bank goes first so that the program then selects within it. 261 splits back into MSB
        // 2 and LSB 5.
        if (kinds & sentBankBit) {
            controller(sentBankBit, state.bankMsbController, int16_t(mixer.sentBank[n].load() / 128));
            controller(sentBankBit, state.bankLsbController, int16_t(mixer.sentBank[n].load() % 128));
        }
        // The program's value is masked to 0..127 before sending.
        if (kinds & sentProgramBit) sendUntracked(state, stamp, port, uint8_t(0xC0 | n), uint8_t(mixer.sentProgram[n].load() & 0x7F), 0);
        controller(sentVolumeBit, state.faderController, mixer.sentVolume[n].load());
        controller(sentPanBit, state.panController, mixer.sentPan[n].load());
        controller(sentChorusBit, state.chorusController, mixer.sentChorus[n].load());
        controller(sentReverbBit, state.reverbController, mixer.sentReverb[n].load());
    }
}
