/*
 * Implements the shared fixture helpers: conversion from the compact event form to records,
 * reading a track's events back, and a consistency check that first requires both scratch tracks
 * of kTakePattern to be empty and then defers to poolConsistent.
 */
#include "tests/functions/function_fixture.h"

#include "state/song_structure_types.h"

Events records(const Evs& events) {
    Events out;
    for (const Ev& e : events) out.push_back(makeRecord(e.status, e.tick, e.data1, e.data2));
    return out;
}

Evs FunctionFixture::events(int pattern, int track) {
    const TrackSlot& s = slot(pattern, track);
    // A track without data returns an empty list instead of following its firstEvent link.
    if (!s.hasData) return {};
    return eventsOf(state, s.firstEvent);
}

::testing::AssertionResult FunctionFixture::consistent() {
    for (int t : {0, 1})
        if (slot(kTakePattern, t).hasData) return ::testing::AssertionFailure() << "scratch track " << t << " holds data";
    return poolConsistent(state);
}
