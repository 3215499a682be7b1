/*
 * Loads the sound library on the first soundModule() call and keeps its table, or nullptr when the
 * library or its entry is missing, for every later call.
 */
#include "platform/midi/sound_module.h"

#include <dlfcn.h>

#include "platform/midi/timer.h"

namespace midi {

namespace {

std::string& chosenClientName() {
    static std::string name;
    return name;
}

}  // namespace

// Takes effect only before that first load; a null name is stored as empty.
void setClientName(const char* name) { chosenClientName() = name ? name : ""; }

const SoundModule* soundModule() {
    static const SoundModule* const module = [] () -> const SoundModule* {
        void* handle = dlopen("libtav_sound.so", RTLD_NOW);
        if (!handle) return nullptr;
        auto entry = reinterpret_cast<SoundModuleEntry>(dlsym(handle, kSoundModuleEntry));
        return entry ? entry(msClock, chosenClientName().c_str()) : nullptr;
    }();
    return module;
}

}  // namespace midi
