/*
 * Runs the mixer view in the main window. While programValues().view is View::mixer, the mixer
 * tree hangs under the upper frame in place of the arrangement panel, four push buttons are live,
 * and clicks, double clicks, keys, commands and ticks reach the handlers here. A single file-level
 * MixerView holds the shown port, the snapshot number, the popup channel, the dragged fader and
 * the tree. Edits write the port block through mixer_values and then name the port to send in
 * pendingMixerPort, either at once (drags, pan, recall) or at the next tick through view.changed.
 * Each tick also lights channel meters from noteSeen and takes over values the engine marked as
 * changed for the shown port.
 */
#include "mixer/mixer_view.h"

#include <algorithm>
#include <string>

#include "dialogs/click_rule.h"
#include "dialogs/define_mixer_control.h"
#include "dialogs/value_box.h"
#include "dialogs/value_fields.h"
#include "dialogs/value_parsers.h"
#include "drawing/drawing_helpers.h"
#include "dialogs/dialog_environment.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "mixer/mixer_values.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/name_tables.h"
#include "transport/engine_control.h"
#include "transport/record_store.h"

namespace {

constexpr uint32_t kMeterLitMs = 250;
constexpr Color kMeterOn{0, 200, 0};
constexpr Color kMeterOff{0, 64, 0};

struct MixerView {
    Window* window = nullptr;
    PopupMenu* generalMidiMenu = nullptr;
    int port = 0;
    int snapshot = 0;
    bool changed = false;  // an edit not yet handed to the engine
    // The channel whose General MIDI menu is open, or -1 when none is; mixerCommand uses it when a
    // menu item comes back.
    int popupChannel = -1;
    // -1 except during a fader drag; drawFader paints that channel's knob yellow.
    int draggedFader = -1;
    MixerTree tree{};
    PushButton* buttons[kMixerButtonCount] = {};
};

// The one view state; resetMixerView returns it to its defaults.
MixerView view;

bool isOpen() { return programValues().view == View::mixer; }
SequencerState& state() { return *programValues().state; }
MixerPortBlock& shownPort() { return state().mixerPort[view.port]; }
MainPanels& panels() { return homeView().panels; }

// Group, solo and mute have no value and fall to bank; callers pass only value rows.
MixerRow valueRow(int row) {
    switch (row) {
        case kProgramRow: return MixerRow::program;
        case kReverbRow: return MixerRow::reverb;
        case kChorusRow: return MixerRow::chorus;
        case kFaderRow: return MixerRow::volume;
        case kPanRow: return MixerRow::pan;
        default: return MixerRow::bank;
    }
}

// Indexed first by the shown port, then by channel.
bool generalMidiChannel(int channel) { return programValues().generalMidiChannels[view.port][channel]; }

// --- drawing ---------------------------------------------------------------------------

Rect inside(const ScreenField& field) { return {field.left + 1, field.top + 1, field.right, field.bottom}; }

// Selects the small font, clips, draws and then restores the previous font, so callers keep
// whatever font they had.
void drawSmallText(Canvas* canvas, const Rect& rect, const std::string& text, Color color) {
    const int previous = selectScreenFont(canvas, panels().fonts, panels().units, kSmallFont);
    setTextColor(canvas, color);
    setClip(canvas, rect);
    drawCenteredText(canvas, rect, text);
    clearClip(canvas);
    selectScreenFont(canvas, panels().fonts, panels().units, previous);
}

// Row names go left of each row's first cell and channel numbers, counted from 1, above each
// program cell; the snapshot label sits one row above its field.
void drawPanelLabels(Canvas* canvas, const ScreenField& field) {
    const int H = panels().units.H, V = panels().units.V;
    fillRect(canvas, inside(field), kLightGrey);
    for (int row = 0; row < kMixerRowCount; ++row) {
        const ScreenField& first = findField(view.tree.array(), kFirstFieldOfRow[row]);
        drawSmallText(canvas, {field.left + H / 4, first.top, 5 * H + H / 2, first.top + V}, kMixerRowNames[row], kBlack);
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const ScreenField& cell = findField(view.tree.array(), kFirstProgramField + channel);
        drawSmallText(canvas, {cell.left, field.top + 1, cell.right, cell.top - 1}, std::to_string(channel + 1), kBlack);
    }
    const ScreenField& snapshot = findField(view.tree.array(), kSnapshotField);
    drawSmallText(canvas, {snapshot.left, snapshot.top - V, snapshot.right, snapshot.top}, "Snapshot", kBlack);
}

// A General MIDI channel shows the program's name when generalMidiProgramName has one, and the
// number otherwise.
std::string programText(int channel, int program) {
    if (generalMidiChannel(channel)) {
        if (const char* name = generalMidiProgramName(program)) return name;
    }
    return std::to_string(program);
}

// setHooks attaches this hook only to row cells, so mixerCell finds the row and channel here.
void drawValueCell(Canvas* canvas, const ScreenField& field) {
    int row = 0, channel = 0;
    mixerCell(field.number, row, channel);
    const int value = mixerValue(shownPort(), valueRow(row), channel);
    fillRect(canvas, inside(field), kWhite);
    if (row == kProgramRow && generalMidiChannel(channel)) {
        // Names are longer than the cell: their start is what tells them apart.
        const Rect area = inside(field);
        const int previous = selectScreenFont(canvas, panels().fonts, panels().units, kNarrowFont);
        const int height = fontMetrics(panels().fonts.font[kNarrowFont]).height;
        setTextColor(canvas, kBlack);
        setClip(canvas, area);
        // Left-aligned and centred vertically by the narrow font's height, clipped to the cell.
        drawText(canvas, area.left + 1, area.top + (area.bottom - area.top - height) / 2, programText(channel, value));
        clearClip(canvas);
        selectScreenFont(canvas, panels().fonts, panels().units, previous);
        return;
    }
    const int previous = selectScreenFont(canvas, panels().fonts, panels().units, row == kBankRow ? kSmallFont : kNormalFont);
    drawNumberInField(canvas, fieldRect(field), value, false, kWhiteBackground, field.bottom - field.top, 0);
    selectScreenFont(canvas, panels().fonts, panels().units, previous);
}

void drawSwitchCell(Canvas* canvas, const ScreenField& field) {
    int row = 0, channel = 0;
    mixerCell(field.number, row, channel);
    const MixerPortBlock& port = shownPort();
    const int16_t on = row == kGroupRow ? port.group[channel] : row == kSoloRow ? port.solo[channel] : port.mute[channel];
    // When on, group is yellow, solo orange and mute red, and the row's label is shown; off is
    // light grey with no label.
    const Color fill = !on ? kLightGrey : row == kGroupRow ? kYellow : row == kSoloRow ? kOrange : kRed;
    fillRect(canvas, inside(field), fill);
    drawSmallText(canvas, inside(field), on ? kMixerRowNames[row] : "", kBlack);
}

void drawPanCell(Canvas* canvas, const ScreenField& field) {
    int row = 0, channel = 0;
    mixerCell(field.number, row, channel);
    const int pan = shownPort().mixerPan[channel].load();
    const Rect area = inside(field);
    fillRect(canvas, area, kWhite);
    // Example: 64 shows C, 60 shows L4 and 70 shows R6.
    drawSmallText(canvas, area, pan == kCentrePan ? "C" : pan < kCentrePan ? "L" + std::to_string(kCentrePan - pan)
                                                                           : "R" + std::to_string(pan - kCentrePan),
                  kBlack);
}

void drawFader(Canvas* canvas, const ScreenField& field) {
    const int H = panels().units.H, V = panels().units.V;
    const int channel = field.number - kFirstFaderField;
    const int volume = shownPort().mixerVolume[channel].load();
    const Rect area{field.left, field.top, field.right, field.bottom};
    fillRect(canvas, area, kLightGrey);
    const int centre = (field.left + field.right - H / 2) / 2;
    // The track runs upward from half a row above faderRangeBottom, with 3·V/64 pixels per value.
    // That is the scale faderValueAt uses, so the knob stays under the dragging pointer.
    const int bottom = faderRangeBottom(panels().units) - V / 2;
    const int top = bottom - 127 * 3 * V / 64;
    fillRect(canvas, {centre - 1, top, centre + 2, bottom + 1}, kDarkGrey);
    const int y = bottom - volume * 3 * V / 64;
    const Rect knob{centre - 3 * H / 2, y - V / 4 - 1, centre + 3 * H / 2, y + V / 4 + 1};
    setPen(canvas, kBlack);
    setBrush(canvas, view.draggedFader == channel ? kYellow : kWhite);
    drawRectangle(canvas, knob);
    drawSmallText(canvas, knob, std::to_string(volume), kBlack);
    // The strip at the field's right edge shows meterLit, which mixerTick keeps up to date.
    const bool lit = state().channelMeter[view.port].meterLit[channel] != 0;
    fillRect(canvas, {field.right - H / 2, top, field.right - 1, bottom + 1}, lit ? kMeterOn : kMeterOff);
}

void drawPortSwitch(Canvas* canvas, const ScreenField& field) {
    drawSmallText(canvas, inside(field), view.port == 0 ? "Port A" : "Port B", kBlack);
}

void drawSnapshotNumber(Canvas* canvas, const ScreenField& field) {
    fillRect(canvas, inside(field), kWhite);
    drawNumberInField(canvas, fieldRect(field), view.snapshot + 1, false, kWhiteBackground, field.bottom - field.top, 0);
}

void setHooks() {
    MixerTree& tree = view.tree;
    findField(tree.array(), kMixerPanel).drawHook = drawPanelLabels;
    findField(tree.array(), kPortSwitchField).drawHook = drawPortSwitch;
    findField(tree.array(), kSnapshotField).drawHook = drawSnapshotNumber;
    // The table follows MixerRowIndex order: value cells, the group switch, the fader, pan, the
    // solo and mute switches, then bank.
    const DrawHook rowHooks[kMixerRowCount] = {drawValueCell, drawValueCell, drawValueCell, drawSwitchCell, drawFader,
                                               drawPanCell,   drawSwitchCell, drawSwitchCell, drawValueCell};
    for (int row = 0; row < kMixerRowCount; ++row) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            findField(tree.array(), kFirstFieldOfRow[row] + channel).drawHook = rowHooks[row];
        }
    }
}

// Selects the normal font first, as paintMixer does, then draws the single field on the window's
// canvas.
void redrawField(Window* window, int number) {
    Canvas* canvas = windowCanvas(window);
    selectScreenFont(canvas, panels().fonts, panels().units, kNormalFont);
    drawField(canvas, findField(view.tree.array(), number));
    releaseCanvas(canvas);
}

// channels is a bit set with bit n for channel n; for each set channel, its cell in every listed
// row is redrawn.
void redrawChannels(Window* window, uint16_t channels, std::initializer_list<int> rows) {
    Canvas* canvas = windowCanvas(window);
    selectScreenFont(canvas, panels().fonts, panels().units, kNormalFont);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(channels & (1u << channel))) continue;
        for (int row : rows) drawField(canvas, findField(view.tree.array(), kFirstFieldOfRow[row] + channel));
    }
    releaseCanvas(canvas);
}

// --- layout ----------------------------------------------------------------------------

void attachTree(bool mixerShown) {
    // Switching views swaps the upper frame's first child between the mixer tree and the
    // arrangement panel.
    MainTree& main = panels().tree;
    findField(main.array(), kUpperFrame).firstChild =
        mixerShown ? view.tree.top() : &findField(main.array(), kArrangementPanel);
}

// Each existing button is destroyed and its slot nulled, so layoutMixer can recreate them and
// closeMixer leaves none behind.
void destroyButtons() {
    for (PushButton*& button : view.buttons) {
        if (button) destroyPushButton(button);
        button = nullptr;
    }
}

// Runs on every open and relayout: the tree is rebuilt from the current units, the hooks are set
// on the fresh fields, the tree is linked into the main tree, and the buttons are created anew.
void layoutMixer(Window* window) {
    buildMixerTree(view.tree, panels().units);
    setHooks();
    attachTree(true);
    destroyButtons();
    MixerButtonPlace places[kMixerButtonCount];
    mixerButtonPlaces(panels().units, places);
    for (int i = 0; i < kMixerButtonCount; ++i) {
        const Rect& r = places[i].rect;
        // The rect's right and bottom carry width and height here, as MixerButtonPlace lays it
        // out.
        view.buttons[i] = createPushButton(window, places[i].id, places[i].text, r.left, r.top, r.right, r.bottom);
        setButtonFont(view.buttons[i], panels().fonts.font[kSmallFont]);
    }
}

// --- editing ---------------------------------------------------------------------------

// The engine sends the shown port's values once it is told that they changed.
void handOverEdits() {
    if (view.changed) state().pendingMixerPort.store(int16_t(view.port));
    // changed is cleared either way, so one signal covers every edit made since the last handover.
    view.changed = false;
}

void storeValue(Window* window, int row, int channel, int value) {
    // Only marks the edit; the engine is told at the next tick's handover.
    writeMixerValue(shownPort(), valueRow(row), channel, value);
    view.changed = true;
    redrawField(window, kFirstFieldOfRow[row] + channel);
}

void stepValue(Window* window, int row, int channel, int buttonCode) {
    // With Control held, a reverb click stores 64 instead of stepping.
    if (row == kReverbRow && (keyModifiers() & kModControl)) return storeValue(window, row, channel, kCentrePan);
    const int value = mixerValue(shownPort(), valueRow(row), channel);
    // stepNumber works from the current value with the row's range, 0 to rowMaximum.
    storeValue(window, row, channel, stepNumber(homeView().click, buttonCode, value, 0, rowMaximum(valueRow(row))));
}

// A group change only redraws. Solo and mute change what sounds, so they end with releaseAllNotes.
// Solo keeps the other solos when Control is held or the button is not increaseButton.
void toggleFlag(Window* window, int row, int channel, int buttonCode) {
    MixerPortBlock& port = shownPort();
    if (row == kGroupRow) {
        port.group[channel] = port.group[channel] ? 0 : 1;
        redrawField(window, kFirstGroupField + channel);
        return;
    }
    if (row == kSoloRow) {
        clickSolo(port, channel, (keyModifiers() & kModControl) || buttonCode != increaseButton);
        // Every solo cell is redrawn, since an exclusive solo can clear the others.
        redrawChannels(window, 0xFFFF, {kSoloRow});
    } else {
        port.mute[channel] = port.mute[channel] ? 0 : 1;
        redrawField(window, kFirstMuteField + channel);
    }
    // The engine plays no note-off of a channel it silences.
    releaseAllNotes(state());
}

void dragFaderFrom(Window* window, int channel) {
    beginFaderDrag(shownPort());
    view.draggedFader = channel;
    // Polls until the left button is up, pausing between steps. The modifiers are read anew each
    // step, so they can change mid-drag: Alt moves every channel, Shift the dragged one alone, and
    // Control sets the default volume.
    do {
        const int modifiers = keyModifiers();
        const unsigned keys = ((modifiers & kModAlt) ? kFaderAll : 0u) | ((modifiers & kModShift) ? kFaderAlone : 0u) |
                              ((modifiers & kModControl) ? kFaderDefault : 0u);
        faderStep(window, channel, cursorPosition(window).y, keys);
        pauseServingMessages(2);
    } while (mouseButtonsDown() & kLeftButton);
    view.draggedFader = -1;
    redrawField(window, kFirstFaderField + channel);
    homeView().click = ClickState{};
}

void dragPanFrom(Window* window, int channel) {
    Point last = cursorPosition(window);
    do {
        const Point now = cursorPosition(window);
        // Moving right or up raises pan by one per pixel, and left or down lowers it; Control
        // snaps it to centre. Example: from 64, moving 5 pixels right and 3 up gives 72.
        int pan = shownPort().mixerPan[channel].load() + (now.x - last.x) - (now.y - last.y);
        if (keyModifiers() & kModControl) pan = kCentrePan;
        last = now;
        // The comparison is made after clamping, so pushing past an end writes and signals
        // nothing. The port is signalled at each change rather than left to the next tick.
        if (std::clamp(pan, 0, 127) != shownPort().mixerPan[channel].load()) {
            writeMixerValue(shownPort(), MixerRow::pan, channel, pan);
            state().pendingMixerPort.store(int16_t(view.port));
            redrawField(window, kFirstPanField + channel);
        }
        pauseServingMessages(2);
    } while (mouseButtonsDown() & kLeftButton);
    homeView().click = ClickState{};
}

void clickCell(Window* window, Point point, int row, int channel, int buttonCode) {
    switch (row) {
        case kProgramRow:
            // On a General MIDI channel the program is picked from the popup menu; the choice
            // arrives as a command, which mixerCommand applies to popupChannel.
            if (generalMidiChannel(channel) && view.generalMidiMenu) {
                view.popupChannel = channel;
                homeView().click = ClickState{};
                trackPopupMenu(view.generalMidiMenu, window, point.x, point.y);
                return;
            }
            return stepValue(window, row, channel, buttonCode);
        case kReverbRow:
        case kChorusRow:
        case kBankRow: return stepValue(window, row, channel, buttonCode);
        // The fader and pan respond only to the left button.
        case kFaderRow:
            if (buttonCode == kLeftButton) dragFaderFrom(window, channel);
            return;
        case kPanRow:
            if (buttonCode == kLeftButton) dragPanFrom(window, channel);
            return;
        default:
            // Group, solo and mute toggle once per click, then wait for the button to be released.
            toggleFlag(window, row, channel, buttonCode);
            waitForRelease();
            return;
    }
}

// A recall can change solo and mute, so sounding notes are released. The port is signalled at
// once, and the whole window is redrawn because every channel may have changed.
void recallCurrentSnapshot(Window* window) {
    recallSnapshot(shownPort(), programValues().values.mixerSnapshots[view.snapshot]);
    releaseAllNotes(state());
    state().pendingMixerPort.store(int16_t(view.port));
    invalidate(window);
}

}  // namespace

// Refused while the mixer is open and recording runs. Otherwise any open mixer is closed first;
// then the song entry is copied for editing, recording stops following the song, the shown port is
// handed to programTransport, and the layout is built.
void openMixer(Window* window, PopupMenu* generalMidiMenu) {
    SequencerState& s = state();
    if (isOpen() && s.recording.load()) return;
    closeMixer(window);
    view.window = window;
    view.generalMidiMenu = generalMidiMenu;
    s.songEditEntry = uint8_t(s.songEntry.load());
    s.recordFollowsSong = 0;
    programValues().view = View::mixer;
    programTransport().mixerPort = uint8_t(view.port);
    layoutMixer(window);
    invalidate(window);
}

void closeMixer(Window* window) {
    if (!isOpen()) return;
    SequencerState& s = state();
    // Recording follows the song again, and a running or armed recording is ended before the tree
    // is unlinked.
    s.recordFollowsSong = 1;
    if (s.recording.load() || s.recordArmed.load()) endRecording(programTransport());
    destroyButtons();
    attachTree(false);
    view.popupChannel = -1;
    programValues().view = View::home;
    invalidate(window);
}

bool mixerGivesWay(Window* window) {
    // Returns false, leaving the mixer open, when refusedWhileRecording refuses; otherwise the
    // mixer is closed.
    if (isOpen() && refusedWhileRecording(window, state())) return false;
    closeMixer(window);
    return true;
}

void resetMixerView() { view = MixerView{}; }

void relayoutMixer(Window* window) {
    if (isOpen()) layoutMixer(window);
}

bool mixerCommand(Window* window, int id) {
    if (!isOpen()) return false;
    if (id >= kFirstGeneralMidiCommand && id <= kLastGeneralMidiCommand) {
        // Menu commands map onto programs counted from 0; with no popup channel the command is
        // still taken but changes nothing.
        if (view.popupChannel >= 0) storeValue(window, kProgramRow, view.popupChannel, id - kFirstGeneralMidiCommand);
        view.popupChannel = -1;
        return true;
    }
    switch (id) {
        case kMixerOkButton: closeMixer(window); return true;
        // Copies the shown port into the selected snapshot of the song values; nothing is
        // signalled, since the port itself has not changed.
        case kMixerStoreButton: storeSnapshot(shownPort(), programValues().values.mixerSnapshots[view.snapshot]); return true;
        case kMixerRecallButton: recallCurrentSnapshot(window); return true;
        case kMixerDefineButton: defineMixerControl(homeDialogEnvironment(window)); return true;
        default: return false;
    }
}

bool mixerClick(Window* window, Point point, int buttonCode) {
    if (!isOpen()) return false;
    const int number = fieldNumber(hitTest(view.tree.top(), point.x, point.y));
    // A negative number means no field was hit, and the click is reported as not handled.
    if (number < 0) return false;
    int row = 0, channel = 0;
    if (mixerCell(number, row, channel)) {
        clickCell(window, point, row, channel, buttonCode);
    } else if (number == kPortSwitchField) {
        // 1 - port switches between port 0 and port 1.
        showMixerPort(window, 1 - view.port);
        waitForRelease();
    } else if (number == kSnapshotField) {
        // Stepped within 0 to kMixerSnapshotCount - 1.
        view.snapshot = stepNumber(homeView().click, buttonCode, view.snapshot, 0, kMixerSnapshotCount - 1);
        redrawField(window, kSnapshotField);
    }
    // Any hit on a mixer field counts as handled, the panel background included.
    return true;
}

bool isMixerTypedEntry(Point point) {
    if (!isOpen()) return false;
    int row = 0, channel = 0;
    if (!mixerCell(fieldNumber(hitTest(view.tree.top(), point.x, point.y)), row, channel)) return false;
    // Reverb, chorus, bank and, on channels that are not General MIDI, program can be typed; the
    // other rows are switched or dragged.
    return row == kReverbRow || row == kChorusRow || row == kBankRow || (row == kProgramRow && !generalMidiChannel(channel));
}

bool mixerDoubleClick(Window* window, Point point, bool typedEntries) {
    if (!isOpen()) return false;
    const int number = fieldNumber(hitTest(view.tree.top(), point.x, point.y));
    if (number < 0) return false;
    // A double click outside a typed cell, or with typing off, still returns true.
    if (!typedEntries || !isMixerTypedEntry(point)) return true;
    int row = 0, channel = 0;
    mixerCell(number, row, channel);
    const std::string typed = openValueBox(
        {window, mixerFieldRect(number), row == kBankRow ? 5 : 3, "", panels().fonts.font[kNormalFont], kTakesNumber});
    if (auto value = parseInteger(typed)) storeValue(window, row, channel, *value);
    return true;
}

bool mixerKey(Window* window, int key) {
    // Only Return is handled, and it closes the mixer as OK does.
    if (!isOpen() || key != kKeyReturn) return false;
    closeMixer(window);
    return true;
}

void mixerTick(Window* window) {
    if (!isOpen()) return;
    SequencerState& s = state();
    // Pending edits are handed over before anything else on each tick.
    handOverEdits();
    ChannelMeter& meter = s.channelMeter[view.port];
    const uint32_t now = systemMs();
    uint16_t meters = 0;
    // A noteSeen flag lights the channel until kMeterLitMs from now, and a lit channel goes dark
    // once its off time has passed. Only channels whose lit state flipped are marked for redraw; a
    // channel triggered again while lit just gets a later off time.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (meter.noteSeen[channel].load() == 1) {
            meter.noteSeen[channel].store(0);
            meter.meterOffTime[channel] = now + kMeterLitMs;
            if (!meter.meterLit[channel]) meters |= uint16_t(1u << channel);
            meter.meterLit[channel] = 1;
        } else if (meter.meterLit[channel] && int32_t(now - meter.meterOffTime[channel]) >= 0) {
            meter.meterLit[channel] = 0;
            meters |= uint16_t(1u << channel);
        }
    }
    const uint16_t bit = uint16_t(1u << view.port);
    uint16_t followed = 0;
    // Only the shown port's bit is taken and cleared; another port's bit waits until that port is
    // shown.
    if (s.mixerChangedPorts.load() & bit) {
        s.mixerChangedPorts.fetchAnd(uint16_t(~bit));
        followed = followSentValues(shownPort());
    }
    // The state above is updated every tick, but drawing is skipped while a modal dialog is open
    // or when nothing changed.
    if (modalOpen() || !(meters | followed)) return;
    redrawChannels(window, meters, {kFaderRow});
    redrawChannels(window, followed, {kProgramRow, kReverbRow, kChorusRow, kFaderRow, kPanRow, kBankRow});
}

int mixerPortShown() { return view.port; }
int mixerSnapshot() { return view.snapshot; }

void showMixerPort(Window* window, int port) {
    // Edits not yet handed to the engine belong to the port they were made on.
    handOverEdits();
    // Any port other than 0 shows port 1.
    view.port = port == 0 ? 0 : 1;
    programTransport().mixerPort = uint8_t(view.port);
    // The port choice is kept while the mixer is closed; the window is redrawn only when the mixer
    // is open.
    if (isOpen()) invalidate(window);
}

Rect mixerFieldRect(int number) {
    Rect rect{};
    findFieldRect(view.tree.top(), number, rect);
    return rect;
}

// One drag step turns pointer y into a fader value and applies the grouped move. The port is
// signalled and the faders redrawn only when some channel's value changed.
void faderStep(Window* window, int channel, int y, unsigned keys) {
    const int value = faderValueAt(y, faderRangeBottom(panels().units), panels().units.V);
    const uint16_t moved = dragFader(shownPort(), channel, value, keys);
    if (!moved) return;
    state().pendingMixerPort.store(int16_t(view.port));
    redrawChannels(window, moved, {kFaderRow});
}

void paintMixer(Canvas* canvas) {
    selectScreenFont(canvas, panels().fonts, panels().units, kNormalFont);
    // Draws the whole tree through the hooks from setHooks, starting from the normal font.
    drawFieldTree(canvas, view.tree.top());
}
