#include "app/library_messages.h"

#include <atomic>

#include "state/engine_lock.h"
#include "driver/midi_input_acknowledge.h"
#include "platform/ui/window.h"

namespace {

std::atomic<Window*> target{nullptr};

void postFromLibrary(uint16_t, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Window* window = target.load(std::memory_order_acquire);
    if (!window) return;
    // The engine posts: no lock the window thread may hold, no allocation.
    if (message == kInputBufferMessage) postMessageUnlocked(window, Message::InputBufferDone, wParam, lParam);
    if (message == kLocateMessage) postMessageUnlocked(window, Message::LocateRequest, wParam, lParam);
}

// The engine posts from inside its locked step, so under the lock the hook never changes
// during a post.
void setHook(SequencerState& state, Window* window, LibraryPostFunction hook) {
    lockEngine(state);
    target.store(window, std::memory_order_release);
    state.postMessage = hook;
    unlockEngine(state);
}

}  // namespace

void hookLibraryMessages(SequencerState& state, Window* window) { setHook(state, window, postFromLibrary); }

void unhookLibraryMessages(SequencerState& state) { setHook(state, nullptr, nullptr); }

void giveBackReturnedInputBuffers(SequencerState& state) {
    const uint32_t returned = state.returnedInputBuffers.load();
    for (int index = 0; index < kInputBufferCount; ++index) {
        if (returned & (1u << index)) acknowledgeInputBuffer(state, index);
    }
}
