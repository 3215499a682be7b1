/*
 * Turns the bytes of each input source into channel events, song-position locates and recorded
 * system-exclusive messages. Each source has its own parser, so running status and partial
 * messages of the two never mix. parseByte sorts each byte: real-time bytes go straight to
 * external sync, and system-common statuses set a pending data count. Channel statuses start an
 * event, and data bytes fill the pending message, dispatching it once complete.
 */
#include "driver/midi_input_parser.h"

#include "driver/engine.h"
#include "driver/midi_input_record.h"
#include "song/timebase.h"

namespace {

struct Parser {
    // This status outlives a complete event, so running status can restart it. A system-common
    // status overwrites it and so ends running status, while real-time bytes leave it alone.
    uint8_t lastStatus;
    int dataExpected;    // data bytes still to come for the channel event
    int commonPending;   // system-common data bytes still to come
    EventRecord event;
    int dataStored;
    SysexWriter sysex;   // system exclusive through the byte queue (internal recording)
    uint8_t songPositionLsb;
};
Parser parsers[2];

bool isChannelStatus(uint8_t status) { return status >= 0x80 && status < 0xF0; }

void startEvent(Parser& parser, const SequencerState& state, uint8_t status, uint64_t arrivalUs) {
    parser.event = EventRecord{};
    parser.event.setStatus(status);
    parser.event.setTick(eventTick(state, arrivalUs));
    // Program change (0xC0 to 0xCF) and channel pressure (0xD0 to 0xDF) take one data byte; every
    // other channel status takes two.
    parser.dataExpected = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
    parser.dataStored = 0;
}

bool recordsQueuedSysex(const SequencerState& state) {
    return !state.filterSysex && state.recordEnabled.load() && state.internalRecordSource != 0;
}

void systemCommon(Parser& parser, SequencerState& state, uint8_t byte, uint64_t arrivalUs) {
    parser.commonPending = 0;
    switch (byte) {
    case 0xF0:
        parser.commonPending = 1;
        if (recordsQueuedSysex(state)) {
            state.recordedSomething.store(1);
            state.recordedThisPass.store(1);
            parser.sysex.start(state, eventTick(state, arrivalUs));
        } else {
            // With no current record, later store calls do nothing, so an unrecorded message
            // leaves no records.
            parser.sysex.current = nullptr;
        }
        break;
    case 0xF1:
    case 0xF3:
        parser.commonPending = 1;
        break;
    case 0xF2:
        parser.commonPending = 2;
        break;
    case 0xF7:
        if (recordsQueuedSysex(state)) parser.sysex.store(state, byte);
        parser.sysex.current = nullptr;
        break;
    default:
        break;
    }
}

void songPositionPointer(Parser& parser, SequencerState& state, uint8_t byte) {
    // The first data byte (the LSB) arrives while two are pending and is only kept.
    if (parser.commonPending == 2) {
        parser.songPositionLsb = byte;
        return;
    }
    // Example: LSB 0x10 then MSB 0x01 gives 1 * 128 + 16 = 144 sixteenths, that is 144 * 48 = 6912
    // ticks after kBarOne.
    const uint32_t sixteenths = uint32_t(byte) * 128 + parser.songPositionLsb;
    const intptr_t position = intptr_t(sixteenths * 16 * 3 + kBarOne);
    if (state.postMessage) state.postMessage(state.mainWindow, kLocateMessage, 0, position);
    state.syncLocated.store(int16_t(1));
}

void systemCommonData(Parser& parser, SequencerState& state, uint8_t byte) {
    if (parser.lastStatus == 0xF0) {
        if (recordsQueuedSysex(state)) parser.sysex.store(state, byte);
        return;  // stays pending until a status byte
    }
    // The bytes are still counted off without external sync, but no locate is posted.
    if (parser.lastStatus == 0xF2 && state.externalSync.load()) songPositionPointer(parser, state, byte);
    --parser.commonPending;
}

}  // namespace

void parseByte(SequencerState& state, InputSource source, uint8_t byte, uint64_t arrivalUs) {
    Parser& parser = parsers[int(source)];
    if (byte >= 0xF8) {
        externalRealTime(state, byte, arrivalUs);
        return;
    }
    if (byte >= 0xF0) {
        parser.lastStatus = byte;
        parser.dataExpected = 0;
        systemCommon(parser, state, byte, arrivalUs);
        return;
    }
    if (byte >= 0x80) {
        parser.lastStatus = byte;
        parser.commonPending = 0;
        startEvent(parser, state, byte, arrivalUs);
        return;
    }
    if (parser.commonPending > 0) {
        systemCommonData(parser, state, byte);
        return;
    }
    if (parser.dataExpected == 0) {
        if (!isChannelStatus(parser.lastStatus)) return;  // a stray data byte
        startEvent(parser, state, parser.lastStatus, arrivalUs);
    }
    parser.event.bytes[parser.dataStored++] = byte;
    if (--parser.dataExpected == 0) dispatchEvent(state, parser.event);
}

// The library source counts as open from its 0xF0 until any later non-real-time status byte, 0xF7
// included.
bool librarySysexOpen() { return parsers[int(InputSource::library)].lastStatus == kStatusSysex; }

void resetParser() {
    // Value-initialising clears running status, pending counts and the sysex writer, so data bytes
    // that follow a reset are dropped as stray.
    for (Parser& parser : parsers) parser = Parser{};
}
