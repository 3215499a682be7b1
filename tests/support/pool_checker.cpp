/*
 * Test assertions that walk the block pool and every chain reaching into it. Each block is claimed
 * for one owner, so a block found twice, a link leaving the pool, or a count that disagrees fails
 * with a message naming the owner. check walks the free list first, then the three conductor
 * chains, then the pattern-table tracks with data, then the extra chains, and stops at the first
 * fault kept in Checker::fault. The three public functions differ only in the chainFault rules
 * they pass along.
 */
#include "tests/support/pool_checker.h"

#include <string>

#include "song/block_link.h"
#include "song/chain_check.h"

namespace {

// State of one check: where holds, by block index, the owner that claimed each pool block, and
// fault keeps the text of the first failure for the assertion message.
struct Checker {
    const SequencerState& state;
    std::vector<std::string> where;  // owner of each block, empty = unseen
    unsigned rules;                  // chainFault's rules every chain keeps
    std::string fault;

    // Fails when the pointer lies outside poolMemory..poolMemory+poolBlockCount or the block
    // already has an owner; for example, a free block also linked into pattern 0 track 2 reports
    // "pattern 0 track 2: block N also in pool".
    bool claim(const EventBlock* b, const std::string& owner) {
        if (b < state.poolMemory || b >= state.poolMemory + state.poolBlockCount) {
            fault = owner + ": link outside the pool";
            return false;
        }
        std::string& seen = where[size_t(b - state.poolMemory)];
        if (!seen.empty()) {
            fault = owner + ": block " + std::to_string(b - state.poolMemory) + " also in " + seen;
            return false;
        }
        seen = owner;
        return true;
    }

    // Walks a list of blocks from its first block; returns the number of blocks, or -1.
    long walk(const EventBlock* first, const std::string& owner, const EventBlock** last) {
        long count = 0;
        const EventBlock* previous = nullptr;
        // Follows forward links until a null target. Each block must carry the back-link status in
        // slot 0 and the forward-link status in kForwardLinkSlot, and its back link must name the
        // block before it (null for the first). Claiming before following ends a cycle, since a
        // revisited block already has an owner.
        for (const EventBlock* b = first; b; b = linkTarget(state, b->slot[kForwardLinkSlot])) {
            if (!claim(b, owner)) return -1;
            if (b->slot[0].status() != kStatusBackLink || b->slot[kForwardLinkSlot].status() != kStatusForwardLink) {
                fault = owner + ": link slot status damaged";
                return -1;
            }
            if (linkTarget(state, b->slot[0]) != previous) {
                fault = owner + ": back link of block " + std::to_string(b - state.poolMemory) + " wrong";
                return -1;
            }
            previous = b;
            ++count;
        }
        *last = previous;
        return count;
    }

    bool chain(const EventRecord* first, uint32_t blockCount, const std::string& owner) {
        // The first record must be slot kFirstRecordSlot of the block that holds it, which makes
        // that block the chain's head.
        const EventBlock* head = blockOf(state, first);
        if (first != &head->slot[kFirstRecordSlot]) {
            fault = owner + ": first record is not slot 1 of a block";
            return false;
        }
        const EventBlock* last = nullptr;
        long count = walk(head, owner, &last);
        if (count < 0) return false;
        if (uint32_t(count) != blockCount) {
            fault = owner + ": " + std::to_string(count) + " blocks, count says " + std::to_string(blockCount);
            return false;
        }
        bool ended = false;
        // An end-of-track status in any record slot of the last block is enough.
        for (int i = kFirstRecordSlot; i <= kLastRecordSlot; ++i)
            if (last->slot[i].status() == kStatusEndOfTrack) ended = true;
        if (!ended) {
            fault = owner + ": last block holds no end-of-track record";
            return false;
        }
        // An empty string from chainFault means the chain keeps every rule in rules.
        if (std::string order = chainFault(state, const_cast<EventRecord*>(first), rules); !order.empty()) {
            fault = owner + ": " + order;
            return false;
        }
        return true;
    }
};

}  // namespace

namespace {

::testing::AssertionResult check(const SequencerState& state, const std::vector<ExtraChain>& extra, unsigned rules) {
    // One owner string per pool block, all empty at the start.
    Checker c{state, std::vector<std::string>(state.poolBlockCount), rules, {}};
    uint64_t inChains = 0;

    const EventBlock* tail = nullptr;
    // The free list is walked first, so a block that is also in a chain is reported against
    // "pool".
    long freeCount = c.walk(state.poolHead, "pool", &tail);
    if (freeCount < 0) return ::testing::AssertionFailure() << c.fault;
    if (uint32_t(freeCount) != state.freeBlocks)
        return ::testing::AssertionFailure() << "pool holds " << freeCount << " blocks, freeBlocks says "
                                             << state.freeBlocks;
    // A null poolHead gives a null tail, so poolTail must then be null too.
    if (tail != state.poolTail) return ::testing::AssertionFailure() << "poolTail is not the pool's last block";

    const ConductorHeader* conductors[] = {&state.defaultSignature, &state.signatureTrack, &state.tempoTrack};
    const char* conductorNames[] = {"defaultSignature", "signatureTrack", "tempoTrack"};
    for (int i = 0; i < 3; ++i) {
        const ConductorHeader& h = *conductors[i];
        // A conductor without a first event has no chain and adds no blocks.
        if (!h.firstEvent) continue;
        if (!c.chain(h.firstEvent, h.blockCount, conductorNames[i])) return ::testing::AssertionFailure() << c.fault;
        inChains += h.blockCount;
    }
    if (state.patternTable) {
        for (int p = 0; p < kPatternCount; ++p) {
            for (int t = 0; t < kTracksPerPattern; ++t) {
                const TrackSlot& slot = state.patternTable[p].track[t];
                if (!slot.hasData) continue;
                std::string owner = "pattern " + std::to_string(p) + " track " + std::to_string(t);
                if (!c.chain(slot.firstEvent, slot.blockCount, owner)) return ::testing::AssertionFailure() << c.fault;
                inChains += slot.blockCount;
            }
        }
    }
    for (size_t i = 0; i < extra.size(); ++i) {
        if (!c.chain(extra[i].first, extra[i].blockCount, "extra chain " + std::to_string(i)))
            return ::testing::AssertionFailure() << c.fault;
        inChains += extra[i].blockCount;
    }
    // Every block must be free or in a walked chain: a pool of 100 with 90 free and chains of 4
    // and 5 blocks fails with "free 90 + chains 9 != pool 100".
    if (state.freeBlocks + inChains != state.poolBlockCount)
        return ::testing::AssertionFailure() << "free " << state.freeBlocks << " + chains " << inChains
                                             << " != pool " << state.poolBlockCount;
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult poolConsistent(const SequencerState& state, const std::vector<ExtraChain>& extra) {
    // Only the time-order and note-off-before-note-on rules apply.
    return check(state, extra, kRuleTimeOrder | kRuleOffBeforeOn);
}

::testing::AssertionResult poolAccountsHold(const SequencerState& state, const std::vector<ExtraChain>& extra) {
    // No chain rules at all, so chains left out of order can still be counted.
    return check(state, extra, 0);
}

::testing::AssertionResult poolAndPairsConsistent(const SequencerState& state, const std::vector<ExtraChain>& extra) {
    // Every rule, note pairing included.
    return check(state, extra, kAllChainRules);
}
