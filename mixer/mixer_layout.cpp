/*
 * Builds the mixer's field tree into a fixed array: a framed panel, one cell per channel in each
 * of nine rows, the port switch and the snapshot field, all placed in multiples of the layout
 * units. Row tops and heights come from the two tables; the fader row alone spans seven rows and
 * has no frame. The buttons are placed separately, as rectangles for the controls the view
 * creates.
 */
#include "mixer/mixer_layout.h"

namespace {

constexpr int kRowTopInRows[kMixerRowCount] = {3, 4, 5, 6, 7, 14, 15, 16, 17};
constexpr int kRowHeightInRows[kMixerRowCount] = {1, 1, 1, 1, 7, 1, 1, 1, 1};

// Takes the next free record, so fields follow the build order. buildMixerTree adds 1 + 9 × 16 + 2
// = 147 fields, which is kMixerFieldCapacity.
ScreenField& add(MixerTree& tree, ScreenField* parent, int number, int l, int t, int r, int b, int16_t kind) {
    ScreenField& field = tree.records[tree.count++];
    initialiseField(field, number);
    field.kind = kind;
    if (kind == kFlatFrame) {
        field.framed = 1;
        field.background = kLightGreyBackground;
    }
    setFieldRect(field, l, t, r, b);
    if (parent) appendField(parent->firstChild, field);
    return field;
}

}  // namespace

bool mixerCell(int number, int& row, int& channel) {
    for (int r = 0; r < kMixerRowCount; ++r) {
        // Each row owns 16 numbers from its first field. Example: 1070 falls in the fader row,
        // which starts at 1068, so it is channel 2.
        if (number >= kFirstFieldOfRow[r] && number < kFirstFieldOfRow[r] + 16) {
            row = r;
            channel = number - kFirstFieldOfRow[r];
            return true;
        }
    }
    return false;
}

void buildMixerTree(MixerTree& tree, const LayoutUnits& units) {
    const int H = units.H, V = units.V;
    tree.count = 0;
    ScreenField& panel = add(tree, nullptr, kMixerPanel, 2 * H, 2 * V, 76 * H, 19 * V, kFlatFrame);
    for (int row = 0; row < kMixerRowCount; ++row) {
        const int top = kRowTopInRows[row] * V, bottom = top + kRowHeightInRows[row] * V;
        for (int channel = 0; channel < 16; ++channel) {
            // Columns are 4 H wide, starting at 5 H + H/2. Each cell is inset by H/4 on both sides
            // and by one pixel at top and bottom.
            const int left = 5 * H + H / 2 + 4 * channel * H;
            add(tree, &panel, kFirstFieldOfRow[row] + channel, left + H / 4, top + 1, left + 4 * H - H / 4, bottom - 1,
                row == kFaderRow ? kNoFrame : kFlatFrame);
        }
    }
    add(tree, &panel, kPortSwitchField, 69 * H + 3 * H / 4, 13 * V, 75 * H + 3 * H / 4, 14 * V + V / 4, kButtonFrame);
    // The snapshot field sits in the same column as the port switch, below it.
    add(tree, &panel, kSnapshotField, 69 * H + 3 * H / 4, 15 * V + V / 2, 75 * H + 3 * H / 4, 16 * V + V / 2, kFlatFrame);
}

int faderRangeBottom(const LayoutUnits& units) { return 14 * units.V - 1; }

void mixerButtonPlaces(const LayoutUnits& units, MixerButtonPlace places[kMixerButtonCount]) {
    const int H = units.H, V = units.V;
    const int x = 69 * H + 3 * H / 4, width = 6 * H, height = 5 * V / 4 + 1;
    const MixerButtonPlace table[kMixerButtonCount] = {
        {kMixerOkButton, "OK", {x, 3 * V, width, height}},
        {kMixerStoreButton, "Store", {x, 5 * V, width, height}},
        {kMixerRecallButton, "Recall", {x, 6 * V + V / 2, width, height}},
        {kMixerDefineButton, "Define...", {x, 9 * V, width, height}},
    };
    for (int i = 0; i < kMixerButtonCount; ++i) places[i] = table[i];
}
