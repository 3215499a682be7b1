#include "drawing/main_panels.h"

#include <cstdio>
#include <string>

#include "drawing/drawing_helpers.h"
#include "platform/ui/canvas.h"
#include "song/song_structure.h"

namespace {

MainPanels* current = nullptr;

constexpr int kTransportPictureBox = 24;
constexpr int kArrowPictureBox = 14;

int selectFontNumber(Canvas* canvas, int number) {
    return selectScreenFont(canvas, current->fonts, current->units, number);
}

// A caption in the small font, centred in the band of 3V/4 directly above the field.
void drawLabel(Canvas* canvas, const ScreenField& field, const char* caption) {
    const int V = current->units.V;
    int previous = selectFontNumber(canvas, kSmallFont);
    setTextColor(canvas, kBlack);
    drawCenteredText(canvas, {field.left, field.top - 3 * V / 4, field.right, field.top}, caption);
    selectFontNumber(canvas, previous);
}

void drawCaptionLabel(Canvas* canvas, const ScreenField& field) {
    switch (field.number) {
        case kTempoField: drawLabel(canvas, field, "Tempo"); break;
        case kSignatureGroup: drawLabel(canvas, field, "Signature  Groove"); break;
        case kClockField: drawLabel(canvas, field, "Time"); break;
        case kPreStartField: drawLabel(canvas, field, "Pre Start"); break;
        case kPositionLengthField: drawLabel(canvas, field, "Position Length"); break;
        case kLeftLocatorField: drawLabel(canvas, field, "Left Locator"); break;
        case kRightLocatorField: drawLabel(canvas, field, "Right Locator"); break;
        case kEntryTransposeField: drawLabel(canvas, field, "Trsp"); break;
        case kMidiThruField: drawLabel(canvas, field, "MIDI Thru"); break;
        default: break;
    }
}

void drawTransportPicture(Canvas* canvas, const ScreenField& field) {
    const char* up = "";
    const char* down = "";
    switch (field.number) {
        case kRecordButton: up = "RECORD_UP", down = "RECORD_DN"; break;
        case kPlayButton: up = "PLAY_UP", down = "PLAY_DN"; break;
        case kStopButton: up = "STOP_UP", down = "STOP_DN"; break;
        case kPauseButton: up = "PAUSE_UP", down = "PAUSE_DN"; break;
        case kRewindButton: up = "REWIND_UP", down = "REWIND_DN"; break;
        case kForwardButton: up = "FORWARD_UP", down = "FORWARD_DN"; break;
        default: return;
    }
    Rect box = centredBox(fieldRect(field), kTransportPictureBox, kTransportPictureBox);
    drawPicture(canvas, field.value ? down : up, box.left, box.top);
}

void drawArrowPicture(Canvas* canvas, const ScreenField& field) {
    Rect box = centredBox(fieldRect(field), kArrowPictureBox, kArrowPictureBox);
    drawPicture(canvas, field.number == kNextEntryButton ? "ARROW_DN_BM" : "ARROW_UP_BM", box.left, box.top);
}

void drawButtonText(Canvas* canvas, const ScreenField& field, const char* text, Color color) {
    int previous = selectFontNumber(canvas, kSmallFont);
    setTextColor(canvas, color);
    drawCenteredText(canvas, {field.left, field.top + 1, field.right, field.bottom}, text);
    setTextColor(canvas, kBlack);
    selectFontNumber(canvas, previous);
}

void drawDropButton(Canvas* canvas, const ScreenField& field) {
    if (field.value) drawButtonText(canvas, field, "Drop Out", kRed);
    else drawButtonText(canvas, field, "Drop In", kYellow);
}

void drawModeButton(Canvas* canvas, const ScreenField& field) {
    bool songMode = current->state && current->state->songMode;
    if (songMode) drawButtonText(canvas, field, "SONG MODE", kYellow);
    else drawButtonText(canvas, field, "PATTERN MODE", kBlack);
}

void drawParallelMute(Canvas* canvas, const ScreenField& field) {
    bool muted = current->state && current->state->arrangementTable &&
                 arrangementEntry(*current->state, kParallelEntry).muteMask != 0;
    drawButtonText(canvas, field, "M", muted ? kRed : kBlack);
}

void drawEntryButton(Canvas* canvas, const ScreenField& field) {
    drawButtonText(canvas, field, field.number == kDeleteEntryButton ? "Del" : "Ins", kBlack);
}

void drawMidiThru(Canvas* canvas, const ScreenField& field) {
    drawLabel(canvas, field, "MIDI Thru");
    Rect inside{field.left + 1, field.top + 1, field.right, field.bottom};
    fillRect(canvas, inside, kLightGrey);
    if (current->state && current->state->thruOn.load()) return;
    const int H = current->units.H;
    int previous = selectFontNumber(canvas, kNormalFont);
    setTextColor(canvas, kBlack);
    drawText(canvas, field.left + H / 4 + 2 * H, field.top + 1, "OFF");
    selectFontNumber(canvas, previous);
}

void drawTabbedHeader(Canvas* canvas, int x, int y, const char* text, const int* stops, int count) {
    int previous = selectFontNumber(canvas, kSmallFont);
    setTextColor(canvas, kBlack);
    drawTabbedText(canvas, x, y, text, stops, count);
    selectFontNumber(canvas, previous);
}

void drawArrangementHeader(Canvas* canvas, const ScreenField& field) {
    const int H = current->units.H, V = current->units.V;
    const int stops[] = {2 * H, 6 * H, 12 * H};
    drawTabbedHeader(canvas, field.left + 1, field.top + V + V / 4, "\tBar\tPat\tName", stops, 3);
}

void drawTrackListHeader(Canvas* canvas, const ScreenField& field) {
    const int H = current->units.H, V = current->units.V;
    const int stops[] = {H, 4 * H, 8 * H, 26 * H + H / 2, 30 * H + H / 2, 33 * H + H / 2, 38 * H, 41 * H + H / 2, 46 * H};
    drawTabbedHeader(canvas, field.left + 1, field.top + V / 4, "\tTrk\tMute\tTrsp\tLoop\tDel\tComp\tVel\tQua\tCha", stops, 9);
}

// Characters in cells of width H, the last cell ending `inset` inside the right edge.
void drawCells(Canvas* canvas, const ScreenField& field, const std::string& text, int inset, Color fill) {
    const int H = current->units.H, V = current->units.V;
    Rect inside{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    fillRect(canvas, inside, fill);
    setClip(canvas, inside);
    int previous = selectFontNumber(canvas, kFixedFont);
    setTextColor(canvas, kBlack);
    int y = field.top + (field.bottom - field.top - V) / 2 + current->fonts.fixedTextOffset / 2;
    int right = field.right - inset;
    int count = static_cast<int>(text.size());
    for (int i = 0; i < count; ++i) {
        int cellLeft = right - (count - i) * H;
        drawText(canvas, cellLeft + H / 2, y, std::string_view(&text[i], 1), TextAlign::Center);
    }
    selectFontNumber(canvas, previous);
    clearClip(canvas);
}

void drawPositionField(Canvas* canvas, int number, uint32_t value) {
    Rect rect;
    if (!findFieldRect(current->tree.root(), number, rect)) return;
    ScreenField field{};
    setFieldRect(field, rect.left, rect.top, rect.right, rect.bottom);
    std::string text = current->state ? positionText(*current->state, *current->timebase, value) : std::string();
    drawCells(canvas, field, text, 1, kLightGrey);
}

void drawClock(Canvas* canvas) {
    ScreenField& field = findField(current->tree.array(), kClockField);
    if (field.hidden || !current->state) return;
    drawCells(canvas, field, clockText(*current->state, *current->timebase, current->state->position.load()), 1, kLightGrey);
}

void drawSmallNumber(Canvas* canvas, int number, int value) {
    ScreenField& field = findField(current->tree.array(), number);
    char text[8];
    std::snprintf(text, sizeof text, "%2d", value);
    Rect inside{field.left + 1, field.top + 1, field.right, field.bottom};
    fillRect(canvas, inside, kLightGrey);
    int previous = selectFontNumber(canvas, kFixedFont);
    setTextColor(canvas, kBlack);
    drawText(canvas, field.right - 2, field.top + 1, text, TextAlign::Right);
    selectFontNumber(canvas, previous);
}

void drawSongPositionHeader(Canvas* canvas) {
    const int H = current->units.H, V = current->units.V;
    ScreenField& field = findField(current->tree.array(), kSongPositionField);
    Rect band{field.left, field.top - 3 * V / 4, field.right + 1, field.top};
    fillRect(canvas, band, kLightGrey);
    const int stops[] = {H, 4 * H + H / 2, 8 * H - H / 2, 10 * H};
    drawTabbedHeader(canvas, field.left + 1, band.top, current->positionHeader, stops, 4);
}

void setHook(MainTree& tree, int number, DrawHook hook) { findField(tree.array(), number).drawHook = hook; }

}  // namespace

void setMainPanels(MainPanels* panels) { current = panels; }
MainPanels* mainPanels() { return current; }

void layoutMainPanels(MainPanels& panels, const LayoutUnits& units) {
    panels.units = units;
    createScreenFonts(panels.fonts, units);
    MainTree& tree = panels.tree;
    buildMainTree(tree, units, panels.showClock);
    for (int number : {kTempoField, kSignatureGroup, kClockField, kPreStartField, kPositionLengthField,
                       kLeftLocatorField, kRightLocatorField, kEntryTransposeField}) {
        setHook(tree, number, drawCaptionLabel);
    }
    setHook(tree, kMidiThruField, drawMidiThru);
    for (int number : {kRecordButton, kPlayButton, kStopButton, kPauseButton, kRewindButton, kForwardButton}) {
        setHook(tree, number, drawTransportPicture);
    }
    setHook(tree, kNextEntryButton, drawArrowPicture);
    setHook(tree, kPreviousEntryButton, drawArrowPicture);
    setHook(tree, kDropButton, drawDropButton);
    setHook(tree, kModeButton, drawModeButton);
    setHook(tree, kParallelMuteButton, drawParallelMute);
    setHook(tree, kInsertEntryButton, drawEntryButton);
    setHook(tree, kDeleteEntryButton, drawEntryButton);
    setHook(tree, kArrangementPanel, drawArrangementHeader);
    setHook(tree, kTrackList, drawTrackListHeader);
    panels.shownPosition = panels.shownLeft = panels.shownRight = 0xFFFFFFFF;
    panels.shownTempo = -1;
}

void updatePositionHeader(MainPanels& panels, Signature signature) {
    char denominator[8];
    std::snprintf(denominator, sizeof denominator, "%2d", signature.denominator % 100);
    panels.positionHeader[5] = denominator[0];
    panels.positionHeader[6] = denominator[1];
    if (panels.timebase && panels.timebase->simpleBarDisplay) {
        panels.positionHeader[8] = ' ';
        panels.positionHeader[9] = ' ';
    } else {
        char groove[8];
        std::snprintf(groove, sizeof groove, "%2d", panels.timebase ? grooveNumber(panels.timebase->grooveStep) % 100 : 16);
        panels.positionHeader[8] = groove[0];
        panels.positionHeader[9] = groove[1];
    }
}

int shownTempo(const MainPanels& panels) {
    if (!panels.state) return kDefaultTempoHundredths;
    if (panels.state->externalSync.load() && panels.externalTempo > 0) return panels.externalTempo * 100;
    if (panels.state->tempoTrackOn) return tempoAt(*panels.state, panels.state->position.load()) * 100;
    return panels.timebase ? panels.timebase->tempoHundredths : kDefaultTempoHundredths;
}

void drawTempoValue(Canvas* canvas, MainPanels& panels) {
    MainPanels* saved = current;
    current = &panels;
    int tempo = shownTempo(panels);
    drawCells(canvas, findField(panels.tree.array(), kTempoField), tempoText(tempo), panels.units.H / 2, kLightGrey);
    panels.shownTempo = tempo;
    drawClock(canvas);
    current = saved;
}

void drawSignatureValues(Canvas* canvas, MainPanels& panels) {
    MainPanels* saved = current;
    current = &panels;
    Signature signature = panels.state && panels.state->activeSignature.firstEvent
                              ? signatureAt(*panels.state, panels.state->position.load())
                              : kDefaultSignature;
    drawSmallNumber(canvas, kNumeratorField, signature.numerator);
    drawSmallNumber(canvas, kDenominatorField, signature.denominator);
    current = saved;
}

void drawGrooveValue(Canvas* canvas, MainPanels& panels) {
    MainPanels* saved = current;
    current = &panels;
    Signature signature = panels.state && panels.state->activeSignature.firstEvent
                              ? signatureAt(*panels.state, panels.state->position.load())
                              : kDefaultSignature;
    updatePositionHeader(panels, signature);
    drawSmallNumber(canvas, kGrooveField, panels.timebase ? grooveNumber(panels.timebase->grooveStep) : 16);
    drawSongPositionHeader(canvas);
    current = saved;
}

void drawPositions(Canvas* canvas, MainPanels& panels) {
    MainPanels* saved = current;
    current = &panels;
    if (panels.state) {
        drawPositionField(canvas, kSongPositionField, panels.state->position.load());
        drawPositionField(canvas, kLeftLocatorField, panels.state->leftLocator.load());
        drawPositionField(canvas, kRightLocatorField, panels.state->rightLocator.load());
        panels.shownPosition = panels.state->position.load();
        panels.shownLeft = panels.state->leftLocator.load();
        panels.shownRight = panels.state->rightLocator.load();
    }
    drawClock(canvas);
    current = saved;
}

bool refreshLiveDisplays(Canvas* canvas, MainPanels& panels) {
    if (!panels.state) return false;
    bool drawn = false;
    if (panels.state->position.load() != panels.shownPosition || panels.state->leftLocator.load() != panels.shownLeft ||
        panels.state->rightLocator.load() != panels.shownRight) {
        drawPositions(canvas, panels);
        drawSignatureValues(canvas, panels);
        drawn = true;
    }
    if (shownTempo(panels) != panels.shownTempo) {
        drawTempoValue(canvas, panels);
        drawn = true;
    }
    return drawn;
}

void paintMainPanels(Canvas* canvas, MainPanels& panels) {
    MainPanels* saved = current;
    current = &panels;
    selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    drawFieldTree(canvas, panels.tree.root());
    drawTempoValue(canvas, panels);
    drawSignatureValues(canvas, panels);
    drawGrooveValue(canvas, panels);
    drawPositions(canvas, panels);
    current = saved;
}
