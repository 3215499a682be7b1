/*
 * Owns one FluidSynth settings and synth pair. load builds it with 32 channels at the given rate
 * and loads the SoundFont. close frees both and may run any number of times. addSound mixes
 * rendered output into buffers the caller provides.
 */
#include "platform/midi/synth/synth_core.h"

#include <fluidsynth.h>

#include <mutex>

namespace midi::synth {

void silenceSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Every log level gets a null handler, so FluidSynth prints nothing.
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    });
}

SynthCore::~SynthCore() { close(); }

void SynthCore::close() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
}

bool SynthCore::load(const std::string& soundFont, double sampleRate, int cpuCores) {
    silenceSynthLog();
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setint(settings_, "synth.midi-channels", kSynthChannels);
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);  // one thread plays it
    if (cpuCores > 1) fluid_settings_setint(settings_, "synth.cpu-cores", cpuCores);
    synth_ = new_fluid_synth(settings_);
    // On any failure close frees whatever was made, so a failed load leaves loaded() false.
    if (synth_ && fluid_synth_sfload(synth_, soundFont.c_str(), 1) != FLUID_FAILED) return true;
    close();
    return false;
}

void SynthCore::addSound(float* left, float* right, uint32_t frames) {
    if (frames == 0) return;
    // The four effect buffers point back into the dry pair, so reverb and chorus sum straight into
    // left and right. fluid_synth_process adds to what the buffers hold, which is why callers
    // clear them first.
    float* effects[4] = {left, right, left, right};  // reverb and chorus into the dry mix
    float* dry[2] = {left, right};
    fluid_synth_process(synth_, int(frames), 4, effects, 2, dry);
}

}  // namespace midi::synth
