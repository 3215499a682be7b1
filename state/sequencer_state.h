#pragma once
// state/: the library's public part, what the program and the library share: the
// state block, the event records, the engine lock and the request handshake. Below the song model.
#include <cstdint>

#include "state/conductor.h"
#include "state/event_block.h"
#include "state/event_record.h"
#include "state/jack_transport_block.h"
#include "state/shared_field.h"
#include "state/song_structure_types.h"

struct MidiHeader;
struct MidiDeviceCaps;

constexpr int kPortCount = 2;
// The engine position's units to a tick. A 2-ms step at a tempo of T hundredths of a beat per
// minute moves T/15625 tick (192 ticks × T/100 a minute), so with these units every tempo the
// song can hold moves a whole number of units per step and the position stays exact.
constexpr uint64_t kAccumulatorUnit = 15625;
constexpr int kChannelCount = 16;
constexpr int kPlayerCount = 3;
constexpr int kChaseItems = 9;
constexpr int kStepChordSize = 50;
// Marks a step-chord record whose key was let go (bit 7 of its byte 4).
constexpr uint8_t kStepReleasedMark = 0x80;
constexpr int kInputBufferCount = 16;
constexpr int kFailureTextLength = 400;
constexpr int kDeviceNameLength = 320;  // a whole device name, as long as the device lists give
constexpr int kClientNameLength = 64;
constexpr int kConnectionsPathLength = 4096;

struct MixerPortBlock {
    Shared<int16_t> sentVolume[kChannelCount];
    Shared<int16_t> mixerVolume[kChannelCount];
    Shared<int16_t> pendingVolume[kChannelCount];
    Shared<int16_t> sentPan[kChannelCount];
    Shared<int16_t> mixerPan[kChannelCount];
    Shared<int16_t> pendingPan[kChannelCount];
    Shared<int16_t> sentReverb[kChannelCount];
    Shared<int16_t> mixerReverb[kChannelCount];
    Shared<int16_t> pendingReverb[kChannelCount];
    Shared<int16_t> sentChorus[kChannelCount];
    Shared<int16_t> mixerChorus[kChannelCount];
    Shared<int16_t> pendingChorus[kChannelCount];
    Shared<int16_t> sentProgram[kChannelCount];
    Shared<int16_t> mixerProgram[kChannelCount];
    Shared<int16_t> pendingProgram[kChannelCount];
    Shared<int16_t> sentBank[kChannelCount];
    Shared<int16_t> mixerBank[kChannelCount];
    Shared<int16_t> pendingBank[kChannelCount];
    int16_t anySolo;
    int16_t solo[kChannelCount];
    int16_t mute[kChannelCount];
    int16_t group[kChannelCount];
    int16_t groupOverflow[kChannelCount];
    int16_t groupOverflowValid;
};

struct ChannelMeter {
    Shared<int16_t> noteSeen[kChannelCount];
    int16_t meterLit[kChannelCount];
    uint32_t meterOffTime[kChannelCount];
};

// Chase items in order: program, bank MSB, bank LSB, volume, reverb, chorus, pan,
// expression, pitch bend.
struct ChaseItem {
    int32_t tick;
    uint8_t status;
    uint8_t value;
};

// The library's messages to the program's main window.
constexpr uint32_t kInputBufferMessage = 0x402;  // wParam = index of an input buffer that came back full
constexpr uint32_t kLocateMessage = 0x403;       // lParam = position in ticks to locate to
using LibraryPostFunction = void (*)(uint16_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct PlayingNoteList {
    uint8_t* write[kTracksPerPattern];
    uint8_t* start[kTracksPerPattern];
};

// Everything the engine and the program share. One static instance lives in the library.
// The fields that the window thread and the engine or input threads both touch outside the
// engine lock are Shared, so a plain access does not compile: the mixer's pending, sent and
// mixer values and the meters' note flags; pendingMixerPort, mixerChangedPorts; position,
// the locators, stopped, cycleOn, countInTicks, tempoIncrement, currentTempo, displayTempo;
// recording, recordEnabled, recordArmed, recordedSomething, recordedThisPass,
// memoryAvailable, takesRecorded, takesFull, punchEnabled, punchState, endReached,
// songEnded, cycleJumped; stepInput, stepChordReady, stepRestRequest; externalSync,
// syncLocated and the sync received flags; songEntry, songPattern, songPatternWord,
// lastSppPosition; every request flag and previewRequest; the track and input activity
// and levels; thruOn; returnedInputBuffers, sysexBytesReceived, sysexInProgress,
// deviceMissing, timerId, longMessageDone, engineLock and chainChanges; the MIDI setup's requests. Every other field changes only
// under the engine halt, or belongs to one thread.
struct SequencerState {
    // Mixer controller numbers
    uint8_t bankMsbController;
    uint8_t bankLsbController;
    uint8_t panController;
    uint8_t reverbController;
    uint8_t chorusController;
    uint8_t faderController;
    MixerPortBlock mixerPort[kPortCount];

    // Mixer bookkeeping
    Shared<int16_t> pendingMixerPort;
    Shared<uint16_t> mixerChangedPorts;
    ChannelMeter channelMeter[kPortCount];

    // Song position and song tables
    int16_t currentTrack;
    int16_t recordPattern;
    int16_t currentPattern;
    int16_t recordFollowsSong;
    Pattern* patternTable;
    ArrangementEntry* arrangementTable;  // entry 0; entry -1 lies directly before it
    ArrangementEntry* playEntry[kPlayerCount];
    ArrangementEntry* cycleEntry[2];
    Shared<int16_t> stopped;
    Shared<uint32_t> position;
    uint32_t targetPosition;
    uint64_t positionAccumulator;  // in kAccumulatorUnit to a tick
    Shared<uint32_t> tempoIncrement;
    uint32_t stepPosition;
    Shared<uint8_t> stepInput;
    int16_t stepHeldKeys;
    Shared<int16_t> stepChordReady;
    Shared<int16_t> stepRestRequest;
    int16_t stepNoteCount;
    int16_t stepChordSize;
    uint32_t stepChordPosition;
    EventRecord stepChord[kStepChordSize];

    ChaseItem chase[kPortCount][kChannelCount][kChaseItems];

    // Transport and recording bookkeeping
    Shared<uint8_t> chaseSendRequest;
    Shared<uint8_t> punchEnabled;
    uint8_t punchSavedMute;
    Shared<int16_t> punchState;
    int16_t punchTrack;
    int16_t punchedIn;
    int16_t recordStartValid;
    uint32_t recordStartPosition;

    // Devices and timer
    Shared<uint16_t> timerId;
    uint16_t timerResolution;
    uint16_t timerDelayMs;
    uint16_t timerCapsMin;
    uint16_t timerCapsMax;
    // The open devices' handles: the device thread swaps in a new one while the engine plays.
    Shared<uint16_t> midiOutA;
    Shared<uint16_t> midiOutB;
    MidiHeader* sysexHeaderA;
    MidiHeader* sysexHeaderB;
    Shared<uint16_t> midiIn;
    MidiHeader* inputHeaders[kInputBufferCount];
    Shared<uint32_t> returnedInputBuffers;
    int16_t portAChoice;
    int16_t portBChoice;
    int16_t inputChoice;
    MidiDeviceCaps* inputDeviceList;
    int16_t inputDeviceCount;
    MidiDeviceCaps* outputDeviceList;
    int16_t outputDeviceCount;
    int16_t outputMapperPresent;
    int16_t inputMapperPresent;
    Shared<int16_t> deviceMissing;
    int16_t segmentsAvailable;
    int16_t segmentsRequested;
    uint16_t mainWindow;
    uint16_t instance;

    // Event memory pool. poolMemory is the one contiguous array of blocks that the
    // 32-bit block references in link slots index (reference = block index + 1).
    uint32_t freeBlocks;
    EventBlock* writeBlock;
    EventBlock* poolHead;
    EventBlock* poolTail;
    EventRecord* poolFirstSlot;
    EventBlock* poolMemory;
    uint32_t poolBlockCount;

    // Conductor chains
    ConductorHeader defaultSignature;
    ConductorHeader signatureTrack;
    ConductorHeader activeSignature;
    ConductorHeader tempoTrack;

    // Track and channel flags
    uint8_t trackEnabled[kPlayerCount][kTracksPerPattern];
    uint8_t noSongTranspose[kPortCount][kChannelCount];
    uint16_t bitMask16[16];
    uint32_t bitMask32[32];
    uint8_t* thruNotesWrite;
    uint8_t* thruNotesStart;
    Shared<int16_t> syncLocated;
    uint8_t thruPort;
    int32_t recordOffset;
    Shared<uint32_t> leftLocator;
    Shared<uint32_t> rightLocator;
    Shared<uint8_t> cycleJumped;
    uint8_t tempoTrackOn;
    Shared<int16_t> currentTempo;
    Shared<int16_t> displayTempo;
    int8_t syncTickCredit;
    Shared<int16_t> songPatternWord;
    Shared<uint8_t> songPattern;
    Shared<uint8_t> songEntry;
    uint8_t songEditEntry;
    Shared<uint8_t> songEnded;
    uint8_t takesMode;
    uint8_t internalRecordSource;
    Shared<int16_t> recording;
    Shared<uint32_t> countInTicks;
    Shared<uint32_t> lastSppPosition;
    uint8_t clockOut;
    Shared<uint8_t> externalSync;
    Shared<uint8_t> cycleOn;
    int16_t signatureTrackOn;
    int16_t editParallel;

    // Engine lists and per-track positions
    PlayingNoteList playingNotes[kPlayerCount];
    uint32_t trackPosition[kPlayerCount][kTracksPerPattern];
    uint32_t cycleTrackPosition[kTracksPerPattern];
    EventRecord* cycleTrackEvent[kTracksPerPattern];
    uint32_t cycleParallelPosition[kTracksPerPattern];
    EventRecord* cycleParallelEvent[kTracksPerPattern];

    // Input counters, buffers and activity
    Shared<uint32_t> sysexBytesReceived;
    uint16_t sysexMessagesRecorded;
    int16_t sysexOpen;
    uint8_t* sysexRing;
    uint8_t* byteQueue;
    Shared<uint16_t> takesRecorded;
    Shared<uint8_t> takesFull;
    uint8_t songMode;
    Shared<uint8_t> endReached;
    uint8_t takeIndex;
    Shared<uint8_t> trackActivity[kTracksPerPattern];
    Shared<uint8_t> trackLevel[kTracksPerPattern];

    // Request flags: the program sets one, the engine performs it and clears it
    Shared<uint8_t> releaseAllRequest;
    Shared<uint8_t> releaseTrackRequest;
    uint8_t releaseTrackSet;
    uint8_t releaseTrackIndex;
    Shared<uint8_t> releaseThruRequest;
    Shared<uint8_t> allNotesOffRequest;
    Shared<uint8_t> resetControllersRequest;
    Shared<uint8_t> fullVolumeRequest;
    // The notes the take holds end at the song position: a pause or a jump while recording.
    Shared<uint8_t> closeTakeNotesRequest;

    // Recording and input settings
    EventRecord* recordWrite;
    Shared<uint8_t> recordEnabled;
    Shared<uint8_t> recordArmed;
    Shared<uint8_t> recordedSomething;
    Shared<uint8_t> recordedThisPass;
    Shared<uint8_t> memoryAvailable;
    uint8_t thruChannel;
    int8_t thruTranspose;
    int8_t thruVelocity;
    uint8_t thruCompress;
    Shared<uint8_t> thruOn;
    uint8_t remapOn;
    uint8_t remapFrom;
    uint8_t remapTo;
    Shared<uint8_t> syncStartReceived;
    Shared<uint8_t> syncStopReceived;
    Shared<uint8_t> syncContinueReceived;
    uint8_t filterSysex;
    uint8_t thruOffChannel;
    uint8_t filterProgram;
    uint8_t filterNotes;
    uint8_t filterController1;
    uint8_t filterController2;
    uint8_t filterChannelPressure;
    uint8_t filterPolyPressure;
    uint8_t filterPitchWheel;

    // Preview note, beat counter and click
    Shared<uint8_t> previewRequest;
    uint8_t previewStatus;
    uint8_t previewNote;
    uint8_t previewVelocity;
    uint8_t previewPort;
    int16_t beatsPerBar;
    int16_t beatInBar;
    int16_t ticksPerBeat;
    int16_t tickInBeat;
    uint8_t recordClick;
    uint8_t playClick;
    uint8_t clickOn;
    uint8_t clickChannel;
    uint8_t clickNote;
    uint8_t clickVelocity;
    uint8_t clickPort;
    Shared<uint8_t> inputLevel;
    Shared<uint8_t> inputActivity;

    // Engine scratch fields
    uint8_t playCompress;
    int8_t playVelocity;
    uint8_t playChannel;
    int8_t playTranspose;
    uint8_t outputPort;
    int8_t songTranspose;
    uint8_t showActivity;
    uint8_t playTrack;
    uint8_t playNote;
    uint8_t thruByteIndex;
    uint8_t thruStatus;
    uint8_t lastStatusB;
    uint8_t lastStatusA;
    Shared<uint8_t> longMessageDone;
    Shared<int16_t> sysexInProgress;
    uint32_t nextDueTime;

    // The engine lock (driver/engine_lock.h); it lives here so that the program and the
    // library share it.
    Shared<uint32_t> engineLock;

    // Counts every change that moves a chain's records or frees its blocks, so that a place
    // remembered in a chain is found again instead of read through a stale address
    // (song/chain_place.h). Recording changes chains on the engine's thread.
    Shared<uint32_t> chainChanges;

    // Where the library posts its two messages to `mainWindow`; the program sets it, with
    // mainWindow, before any input can arrive. Called from the engine's thread.
    LibraryPostFunction postMessage;

    // Device names the program remembers for its three choices ("" = none). The choice
    // indexes a list that changes between runs; opening moves a choice to the device of
    // its name when that device is listed.
    char portAName[kDeviceNameLength];
    char portBName[kDeviceNameLength];
    char inputName[kDeviceNameLength];
    // Why port A, port B and the input (in that order) failed to open at the start or at the
    // latest setup, in words for the user; "" for one that opened or has no device chosen.
    char openFailure[3][kFailureTextLength];

    // The MIDI setup's requests, served in the timer's turn. deviceListRequest lists the
    // devices afresh, each choice following its device's name (0 when it is gone);
    // deviceSetupRequest closes ports A, B and the input and opens them again by the names
    // above, with what failed in deviceSetupResult (kSetup* bits); timerRestartRequest starts
    // the periodic timer afresh with timerDelayMs.
    Shared<uint8_t> deviceListRequest;
    Shared<uint8_t> deviceSetupRequest;
    Shared<uint8_t> deviceSetupResult;
    Shared<uint8_t> timerRestartRequest;
    // Bit p: port p has a new device, which the engine sends the port's values again (bank,
    // program, controllers) at the start of its next turn.
    Shared<uint8_t> portValuesResendRequest;
    // Bit p: port p's device went away; the engine ends at once what it sounds on the port
    // (notes, sustain, thru notes), which still reaches the port's other connections.
    Shared<uint8_t> lostPortReleaseRequest;
    // The devices that went away while open (kLost* bits): set by the library, taken by the
    // program, which reports each loss once.
    Shared<uint8_t> devicesLost;

    // The name the library's clients take on the sound servers ("" = the program's own). A
    // session manager gives each instance its own; set before INIT_FUNC_IN_DLL.
    char clientName[kClientNameLength];
    // The file in which the library remembers its ports' connections on the sound servers
    // (restored at start, written at the end); "" = none. Set before INIT_FUNC_IN_DLL.
    char connectionsPath[kConnectionsPathLength];

    JackTransportBlock jackTransport;
};

constexpr uint8_t kSetupOpenFailedA = 1;
constexpr uint8_t kSetupPrepareFailedA = 2;
constexpr uint8_t kSetupOpenFailedB = 4;
constexpr uint8_t kSetupPrepareFailedB = 8;
constexpr uint8_t kSetupInputFailed = 16;

// devicesLost: the device of port A, port B or the input went away while open.
constexpr uint8_t kLostPortA = 1;
constexpr uint8_t kLostPortB = 2;
constexpr uint8_t kLostInput = 4;

// A new step-input collection: no key held or counted, no chord record marked released.
inline void resetStepCollection(SequencerState& state) {
    for (EventRecord& key : state.stepChord) key.bytes[4] &= uint8_t(~kStepReleasedMark);
    state.stepHeldKeys = 0;
    state.stepNoteCount = 0;
}
