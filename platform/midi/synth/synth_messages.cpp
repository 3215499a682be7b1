/*
 * Maps one raw MIDI message onto FluidSynth calls, shifting channel messages by the port's channel
 * base. Status bytes it does not handle and incomplete system-exclusive messages are ignored.
 */
#include "platform/midi/synth/synth_messages.h"

#include <fluidsynth.h>

namespace midi::synth {

void applyMessage(fluid_synth_t* synth, const uint8_t* bytes, size_t size, int channelBase) {
    if (size == 0) return;
    const uint8_t status = bytes[0];
    if (status == 0xF0) {
        // FluidSynth takes the message without its framing bytes.
        if (size >= 3 && bytes[size - 1] == 0xF7)
            fluid_synth_sysex(synth, reinterpret_cast<const char*>(bytes + 1), int(size - 2), nullptr, nullptr, nullptr, 0);
        return;
    }
    if (status == 0xFF) {
        // 0xFF, the MIDI system reset, resets the whole synthesizer, both ports' channels alike.
        fluid_synth_system_reset(synth);
        return;
    }
    // Data bytes in the status position and the remaining system messages are dropped.
    if (status < 0x80 || status >= 0xF0) return;
    const int channel = channelBase + (status & 0x0F);
    // A missing data byte counts as 0, and each byte's top bit is masked off.
    const int data1 = size > 1 ? bytes[1] & 0x7F : 0;
    const int data2 = size > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
    case 0x90:
        // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
        if (data2 == 0)
            fluid_synth_noteoff(synth, channel, data1);
        else
            fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
    // Pitch bend joins the low and high 7-bit bytes into 14 bits; e.g. 00 40 gives 8192, the
    // centre.
    case 0xE0: fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7); break;
    }
}

}  // namespace midi::synth
