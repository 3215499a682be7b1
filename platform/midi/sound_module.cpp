/*
 * Loads the sound module once, on first use, and hands it the library's millisecond clock; every
 * later call returns that first result, nullptr included.
 */
#include "platform/midi/sound_module.h"

#include <dlfcn.h>

#include "platform/midi/timer.h"

namespace midi {

const SoundModule* soundModule() {
    static const SoundModule* const module = [] () -> const SoundModule* {
        void* handle = dlopen("libtav_sound.so", RTLD_NOW);
        if (!handle) return nullptr;
        auto entry = reinterpret_cast<SoundModuleEntry>(dlsym(handle, kSoundModuleEntry));
        return entry ? entry(msClock) : nullptr;
    }();
    return module;
}

}  // namespace midi
