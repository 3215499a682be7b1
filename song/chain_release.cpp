#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "song/block_link.h"
#include "song/chain.h"

EventBlock* takeBlock(SequencerState& state) {
    // The pool always keeps one block: the next chain starts writing there.
    if (state.freeBlocks < 2) return nullptr;
    EventBlock* taken = state.poolTail;
    EventBlock* newTail = linkTarget(state, taken->slot[0]);
    setLinkTarget(state, newTail->slot[kForwardLinkSlot], nullptr);
    state.poolTail = newTail;
    setLinkTarget(state, taken->slot[0], nullptr);
    setLinkTarget(state, taken->slot[kForwardLinkSlot], nullptr);
    --state.freeBlocks;
    return taken;
}

uint32_t returnBlocks(SequencerState& state, EventBlock* first) {
    uint32_t count = 1;
    EventBlock* last = first;
    while (EventBlock* next = linkTarget(state, last->slot[kForwardLinkSlot])) last = next, ++count;
    setLinkTarget(state, first->slot[0], state.poolTail);
    setLinkTarget(state, state.poolTail->slot[kForwardLinkSlot], first);
    state.poolTail = last;
    state.freeBlocks += count;
    return count;
}

void freeChain(SequencerState& state, ConductorHeader& header) {
    if (!header.firstEvent) return;
    returnBlocks(state, blockOf(state, header.firstEvent));
    header.firstEvent = header.playEvent = nullptr;
    header.blockCount = 0;
}

namespace {

// The engine serves requests every 22 ms; one that stays unanswered this long never will be
// (a timer that stopped calling), and the request stays posted for when it runs again.
constexpr auto kEngineRequestWait = std::chrono::milliseconds(200);

// The player now playing the pattern, or -1 when none plays it.
int playerOf(const SequencerState& state, int pattern) {
    const Pattern* wanted = &state.patternTable[pattern];
    const ArrangementEntry* const* entries = state.playEntry;
    if (entries[0] && entries[0]->pattern == wanted) return 0;
    if (state.songMode && entries[1] && entries[1]->pattern == wanted) return 1;
    if (state.takesMode && entries[2] && entries[2]->pattern == wanted) return 2;
    return -1;
}

}  // namespace

bool awaitEngineRequest(SequencerState& state, uint8_t& request) {
    std::atomic_ref<uint8_t> flag(request);
    if (state.timerId == 0) return flag.load(std::memory_order_acquire) == 0;
    const auto until = std::chrono::steady_clock::now() + kEngineRequestWait;
    while (flag.load(std::memory_order_acquire) != 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void requestTrackRelease(SequencerState& state, int pattern, int track) {
    const int player = playerOf(state, pattern);
    if (player < 0) return;
    state.releaseTrackSet = uint8_t(player);
    state.releaseTrackIndex = uint8_t(track);
    std::atomic_ref<uint8_t>(state.releaseTrackRequest).store(1, std::memory_order_release);
    // A halted engine answers only once the halt is over; the caller may be holding it.
    if (std::atomic_ref<int16_t>(state.stopped).load(std::memory_order_acquire) != 0) return;
    awaitEngineRequest(state, state.releaseTrackRequest);
}

void clearTrack(SequencerState& state, int pattern, int track) {
    TrackSlot& slot = state.patternTable[pattern].track[track];
    const bool hadChain = slot.hasData && slot.firstEvent;
    slot.hasData = 0;
    slot.mute = 0;
    requestTrackRelease(state, pattern, track);
    if (hadChain) returnBlocks(state, blockOf(state, slot.firstEvent));
    state.poolFirstSlot = &state.poolHead->slot[kFirstRecordSlot];
    std::memset(slot.name, ' ', kNameLength);
    slot.name[kNameLength] = 0;
    slot.blockCount = 0;
}
