#pragma once
#include "drawing/layout_units.h"
#include "drawing/screen_field.h"

// Field numbers of the mixer's tree: one column per channel in each row.
enum MixerFieldNumber : int {
    kMixerPanel = 1000,
    kPortSwitchField = 1001,
    kSnapshotField = 1002,
    kFirstProgramField = 1004,
    kFirstReverbField = 1020,
    kFirstChorusField = 1036,
    kFirstGroupField = 1052,
    kFirstFaderField = 1068,
    kFirstPanField = 1085,
    kFirstSoloField = 1101,
    kFirstMuteField = 1117,
    kFirstBankField = 1133,
};

// The mixer's buttons, sent as commands.
enum MixerButtonId : int {
    kMixerOkButton = 5301,
    kMixerStoreButton = 5302,
    kMixerRecallButton = 5303,
    kMixerDefineButton = 5304,
};
constexpr int kMixerButtonCount = 4;

// The rows from the top, as indexes into kFirstFieldOfRow.
enum MixerRowIndex : int { kProgramRow, kReverbRow, kChorusRow, kGroupRow, kFaderRow, kPanRow, kSoloRow, kMuteRow, kBankRow };
constexpr int kMixerRowCount = 9;
constexpr int kFirstFieldOfRow[kMixerRowCount] = {kFirstProgramField, kFirstReverbField, kFirstChorusField,
                                                  kFirstGroupField,   kFirstFaderField,  kFirstPanField,
                                                  kFirstSoloField,    kFirstMuteField,   kFirstBankField};
constexpr const char* kMixerRowNames[kMixerRowCount] = {"Prg", "Rev", "Chor", "Grp", "", "Pan", "Solo", "Mute", "Bank"};
constexpr int kMixerFieldCapacity = 3 + kMixerRowCount * 16;

struct MixerTree {
    ScreenField records[kMixerFieldCapacity];
    int count;
    FieldArray array() { return {records, count}; }
    ScreenField* top() { return &records[0]; }
};

// Which row (index into kFirstFieldOfRow) and channel a field number is; false for others.
bool mixerCell(int number, int& row, int& channel);
void buildMixerTree(MixerTree& tree, const LayoutUnits& units);
// Bottom of the faders' range: the pointer there (less half a row) is volume 0.
int faderRangeBottom(const LayoutUnits& units);

struct MixerButtonPlace {
    int id;
    const char* text;
    Rect rect;  // left, top, width, height
};
void mixerButtonPlaces(const LayoutUnits& units, MixerButtonPlace places[kMixerButtonCount]);
