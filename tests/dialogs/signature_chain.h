/*
 * Provides a test fixture with a one-segment event pool whose active signature chain is built from
 * a list of tick and signature pairs. The pool is created in SetUp and released in TearDown, and
 * useSignatures replaces the active chain with the given changes.
 */
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "driver/event_pool.h"
#include "song/chain.h"
#include "song/timebase.h"

// A pool of one segment whose active signature chain holds the given changes.
struct SignatureChainTest : ::testing::Test {
    SequencerState state{};
    TimebaseSettings settings{};

    void SetUp() override {
        state.segmentsRequested = 1;
        // A result of 0 means the pool was created.
        ASSERT_EQ(createEventPool(state), 0);
    }
    void TearDown() override { releaseEventPool(state); }

    // The changes are appended in the order given, so callers list them by rising tick.
    void useSignatures(const std::vector<std::pair<uint32_t, Signature>>& changes) {
        EventRecord* w = beginChain(state);
        for (const auto& [tick, signature] : changes) {
            EventRecord record{};
            // The numerator is stored in data1, the denominator in data2 and the tick in the
            // record's tick field.
            record.setData1(uint8_t(signature.numerator));
            record.setData2(uint8_t(signature.denominator));
            record.setTick(tick);
            record.setStatus(kStatusSignature);
            w = appendRecord(state, w, record);
        }
        ASSERT_TRUE(endChain(state, w));
        // The finished chain is detached from the pool, and its first record and block count
        // become the active signature chain.
        const DetachedChain chain = detachChain(state);
        state.activeSignature.firstEvent = chain.first;
        state.activeSignature.blockCount = chain.blockCount;
    }
};
