/*
 * Draws the lower panel: fixed captions, transport pictures and button texts through draw hooks
 * set on the panel tree, and the live values through the exported draw functions. The hooks find
 * their panels through mainPanels(), while the exported functions are handed a MainPanels. Each
 * live value drawn is recorded in the panels (shownPosition, shownLeft, shownRight, shownTempo),
 * and refreshLiveDisplays compares the sequencer state with these records to redraw only what
 * changed. The helpers select a font for their text and select the previous one again before
 * returning.
 */
#include "editors/lower_panel/lower_panel_drawing.h"

#include <cstdio>
#include <string>

#include "drawing/drawing_helpers.h"
#include "platform/ui/canvas.h"
#include "song/song_structure.h"

namespace {

// Side of the square box each transport picture is centred in; arrow pictures use their own
// smaller box.
constexpr int kTransportPictureBox = 24;
constexpr int kArrowPictureBox = 14;

// The panels a field's draw hook draws in.
MainPanels& hookPanels() { return *mainPanels(); }

int selectFontNumber(Canvas* canvas, MainPanels& panels, int number) {
    return selectScreenFont(canvas, panels.fonts, panels.units, number);
}

// A caption in the small font, centred in the band of 3V/4 directly above the field.
void drawLabel(Canvas* canvas, const ScreenField& field, const char* caption) {
    MainPanels& panels = hookPanels();
    const int V = panels.units.V;
    int previous = selectFontNumber(canvas, panels, kSmallFont);
    setTextColor(canvas, kBlack);
    drawCenteredText(canvas, {field.left, field.top - 3 * V / 4, field.right, field.top}, caption);
    selectFontNumber(canvas, panels, previous);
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
        // Any other field returns without drawing.
        default: return;
    }
    Rect box = centredBox(fieldRect(field), kTransportPictureBox, kTransportPictureBox);
    // A nonzero field value shows the pressed picture.
    drawPicture(canvas, field.value ? down : up, box.left, box.top);
}

void drawArrowPicture(Canvas* canvas, const ScreenField& field) {
    Rect box = centredBox(fieldRect(field), kArrowPictureBox, kArrowPictureBox);
    // The next-entry button shows the down arrow; the other field given this hook, the
    // previous-entry button, shows the up arrow.
    drawPicture(canvas, field.number == kNextEntryButton ? "ARROW_DN_BM" : "ARROW_UP_BM", box.left, box.top);
}

void drawButtonText(Canvas* canvas, const ScreenField& field, const char* text, Color color) {
    MainPanels& panels = hookPanels();
    int previous = selectFontNumber(canvas, panels, kSmallFont);
    setTextColor(canvas, color);
    drawCenteredText(canvas, {field.left, field.top + 1, field.right, field.bottom}, text);
    // Sets the text colour back to black for the draws that follow.
    setTextColor(canvas, kBlack);
    selectFontNumber(canvas, panels, previous);
}

void drawDropButton(Canvas* canvas, const ScreenField& field) {
    if (field.value) drawButtonText(canvas, field, "Drop Out", kRed);
    else drawButtonText(canvas, field, "Drop In", kYellow);
}

void drawModeButton(Canvas* canvas, const ScreenField& field) {
    const SequencerState* state = hookPanels().state;
    if (state && state->songMode) drawButtonText(canvas, field, "SONG MODE", kYellow);
    else drawButtonText(canvas, field, "PATTERN MODE", kBlack);
}

void drawParallelMute(Canvas* canvas, const ScreenField& field) {
    SequencerState* state = hookPanels().state;
    // Red when the parallel arrangement entry has any bit set in its mute mask; with no state or
    // arrangement table it stays black.
    bool muted = state && state->arrangementTable && arrangementEntry(*state, kParallelEntry).muteMask != 0;
    drawButtonText(canvas, field, "M", muted ? kRed : kBlack);
}

void drawEntryButton(Canvas* canvas, const ScreenField& field) {
    drawButtonText(canvas, field, field.number == kDeleteEntryButton ? "Del" : "Ins", kBlack);
}

void drawMidiThru(Canvas* canvas, const ScreenField& field) {
    MainPanels& panels = hookPanels();
    drawLabel(canvas, field, "MIDI Thru");
    Rect inside{field.left + 1, field.top + 1, field.right, field.bottom};
    fillRect(canvas, inside, kLightGrey);
    // With thru on the field is left as a blank grey box; only the off state writes OFF, 2H + H/4
    // from the left edge.
    if (panels.state && panels.state->thruOn.load()) return;
    const int H = panels.units.H;
    int previous = selectFontNumber(canvas, panels, kNormalFont);
    setTextColor(canvas, kBlack);
    drawText(canvas, field.left + H / 4 + 2 * H, field.top + 1, "OFF");
    selectFontNumber(canvas, panels, previous);
}

// Characters in cells of width H, the last cell ending `inset` inside the right edge.
void drawCells(Canvas* canvas, MainPanels& panels, const ScreenField& field, const std::string& text, int inset,
               Color fill) {
    const int H = panels.units.H, V = panels.units.V;
    Rect inside{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    fillRect(canvas, inside, fill);
    // Cells extend leftward from the right edge, so clipping keeps text longer than the field from
    // spilling past its left side.
    setClip(canvas, inside);
    int previous = selectFontNumber(canvas, panels, kFixedFont);
    setTextColor(canvas, kBlack);
    // Centres a line of height V vertically in the field, then shifts it down by half the fixed
    // font's text offset.
    int y = field.top + (field.bottom - field.top - V) / 2 + panels.fonts.fixedTextOffset / 2;
    int right = field.right - inset;
    int count = static_cast<int>(text.size());
    for (int i = 0; i < count; ++i) {
        // Cells are laid out from the right: character i's cell starts (count − i)·H left of the
        // right end, so the last character ends at field.right − inset. E.g. H = 8, inset 1,
        // field.right 100 and text "12": right = 99, cells start at 83 and 91 and the characters
        // are centred at 87 and 95.
        int cellLeft = right - (count - i) * H;
        drawText(canvas, cellLeft + H / 2, y, std::string_view(&text[i], 1), TextAlign::Center);
    }
    selectFontNumber(canvas, panels, previous);
    clearClip(canvas);
}

void drawPositionField(Canvas* canvas, MainPanels& panels, int number, uint32_t value) {
    Rect rect;
    // A field number missing from the tree draws nothing.
    if (!findFieldRect(panels.tree.root(), number, rect)) return;
    ScreenField field{};
    setFieldRect(field, rect.left, rect.top, rect.right, rect.bottom);
    // Without a state the field is drawn as an empty box.
    std::string text = panels.state ? positionText(*panels.state, *panels.timebase, value) : std::string();
    drawCells(canvas, panels, field, text, 1, kLightGrey);
}

void drawClock(Canvas* canvas, MainPanels& panels) {
    ScreenField& field = findField(panels.tree.array(), kClockField);
    // A hidden clock field, as showClockField leaves it when switched off, is not drawn.
    if (field.hidden || !panels.state) return;
    drawCells(canvas, panels, field, clockText(*panels.state, *panels.timebase, panels.state->position.load()), 1,
              kLightGrey);
}

void drawSmallNumber(Canvas* canvas, MainPanels& panels, int number, int value) {
    ScreenField& field = findField(panels.tree.array(), number);
    char text[8];
    // "%2d" right-aligns a one-digit value in two places; longer values widen the text, and
    // snprintf cuts it to 7 characters to fit the buffer.
    std::snprintf(text, sizeof text, "%2d", value);
    Rect inside{field.left + 1, field.top + 1, field.right, field.bottom};
    fillRect(canvas, inside, kLightGrey);
    int previous = selectFontNumber(canvas, panels, kFixedFont);
    setTextColor(canvas, kBlack);
    drawText(canvas, field.right - 2, field.top + 1, text, TextAlign::Right);
    selectFontNumber(canvas, panels, previous);
}

void drawSongPositionHeader(Canvas* canvas, MainPanels& panels) {
    const int H = panels.units.H, V = panels.units.V;
    ScreenField& field = findField(panels.tree.array(), kSongPositionField);
    Rect band{field.left, field.top - 3 * V / 4, field.right + 1, field.top};
    fillRect(canvas, band, kLightGrey);
    // Four tab stops, in multiples of H, for the parts of the header text.
    const int stops[] = {H, 4 * H + H / 2, 8 * H - H / 2, 10 * H};
    drawTabbedHeader(canvas, panels, field.left + 1, band.top, panels.positionHeader, stops, 4);
}

Signature shownSignature(const MainPanels& panels) {
    // The default signature is shown when there is no state or the active signature list has no
    // event.
    return panels.state && panels.state->activeSignature.firstEvent
               ? signatureAt(*panels.state, panels.state->position.load())
               : kDefaultSignature;
}

}  // namespace

void setLowerPanelDrawHooks(MainPanels& panels) {
    MainTree& tree = panels.tree;
    for (int number : {kTempoField, kSignatureGroup, kClockField, kPreStartField, kPositionLengthField,
                       kLeftLocatorField, kRightLocatorField, kEntryTransposeField}) {
        setDrawHook(tree, number, drawCaptionLabel);
    }
    setDrawHook(tree, kMidiThruField, drawMidiThru);
    for (int number : {kRecordButton, kPlayButton, kStopButton, kPauseButton, kRewindButton, kForwardButton}) {
        setDrawHook(tree, number, drawTransportPicture);
    }
    setDrawHook(tree, kNextEntryButton, drawArrowPicture);
    setDrawHook(tree, kPreviousEntryButton, drawArrowPicture);
    setDrawHook(tree, kDropButton, drawDropButton);
    setDrawHook(tree, kModeButton, drawModeButton);
    setDrawHook(tree, kParallelMuteButton, drawParallelMute);
    setDrawHook(tree, kInsertEntryButton, drawEntryButton);
    setDrawHook(tree, kDeleteEntryButton, drawEntryButton);
}

void updatePositionHeader(MainPanels& panels, Signature signature) {
    char denominator[8];
    // The denominator takes header characters 5 and 6 and the groove number 8 and 9; % 100 keeps
    // each to two characters. E.g. denominator 4 writes " 4" and a groove number of 16 writes
    // "16".
    std::snprintf(denominator, sizeof denominator, "%2d", signature.denominator % 100);
    panels.positionHeader[5] = denominator[0];
    panels.positionHeader[6] = denominator[1];
    // With simple bar display the groove positions are blanked rather than left showing an old
    // number.
    if (panels.timebase && panels.timebase->simpleBarDisplay) {
        panels.positionHeader[8] = ' ';
        panels.positionHeader[9] = ' ';
    } else {
        char groove[8];
        // 16 is written when no timebase is attached.
        std::snprintf(groove, sizeof groove, "%2d", panels.timebase ? grooveNumber(panels.timebase->grooveStep) % 100 : 16);
        panels.positionHeader[8] = groove[0];
        panels.positionHeader[9] = groove[1];
    }
}

int shownTempo(const MainPanels& panels) {
    if (!panels.state) return kDefaultTempoHundredths;
    // The external tempo is in whole beats per minute and is scaled to hundredths; it is used only
    // once a positive value has arrived, otherwise the tempo-track or fixed tempo is shown.
    if (panels.state->externalSync.load() && panels.externalTempo > 0) return panels.externalTempo * 100;
    // Tempo-track values are whole beats as well, scaled by 100.
    if (panels.state->tempoTrackOn) return tempoAt(*panels.state, panels.state->position.load()) * 100;
    return panels.timebase ? panels.timebase->tempoHundredths : kDefaultTempoHundredths;
}

void drawTempoValue(Canvas* canvas, MainPanels& panels) {
    int tempo = shownTempo(panels);
    drawCells(canvas, panels, findField(panels.tree.array(), kTempoField), tempoText(tempo), panels.units.H / 2, kLightGrey);
    // Recorded so refreshLiveDisplays redraws the tempo only when it differs.
    panels.shownTempo = tempo;
    // The clock is redrawn after the tempo, since clockText reads the timebase that holds the
    // tempo.
    drawClock(canvas, panels);
}

void drawSignatureValues(Canvas* canvas, MainPanels& panels) {
    Signature signature = shownSignature(panels);
    drawSmallNumber(canvas, panels, kNumeratorField, signature.numerator);
    drawSmallNumber(canvas, panels, kDenominatorField, signature.denominator);
}

void drawGrooveValue(Canvas* canvas, MainPanels& panels) {
    // The header is rebuilt from the current signature and groove before it is drawn, so both
    // digit pairs match their fields.
    updatePositionHeader(panels, shownSignature(panels));
    drawSmallNumber(canvas, panels, kGrooveField, panels.timebase ? grooveNumber(panels.timebase->grooveStep) : 16);
    drawSongPositionHeader(canvas, panels);
}

void drawPositions(Canvas* canvas, MainPanels& panels) {
    if (panels.state) {
        drawPositionField(canvas, panels, kSongPositionField, panels.state->position.load());
        drawPositionField(canvas, panels, kLeftLocatorField, panels.state->leftLocator.load());
        drawPositionField(canvas, panels, kRightLocatorField, panels.state->rightLocator.load());
        // Records what was drawn, which refreshLiveDisplays compares with the live state.
        panels.shownPosition = panels.state->position.load();
        panels.shownLeft = panels.state->leftLocator.load();
        panels.shownRight = panels.state->rightLocator.load();
    }
    drawClock(canvas, panels);
}

bool refreshLiveDisplays(Canvas* canvas, MainPanels& panels) {
    if (!panels.state) return false;
    bool drawn = false;
    if (panels.state->position.load() != panels.shownPosition || panels.state->leftLocator.load() != panels.shownLeft ||
        panels.state->rightLocator.load() != panels.shownRight) {
        drawPositions(canvas, panels);
        // Signature values follow a position change because the shown signature is the one at the
        // song position.
        drawSignatureValues(canvas, panels);
        drawn = true;
    }
    // The shown tempo is recomputed on each call, so tempo-track changes are caught as the
    // position moves during play.
    if (shownTempo(panels) != panels.shownTempo) {
        drawTempoValue(canvas, panels);
        drawn = true;
    }
    return drawn;
}

void drawLowerPanelValues(Canvas* canvas, MainPanels& panels) {
    drawTempoValue(canvas, panels);
    drawSignatureValues(canvas, panels);
    drawGrooveValue(canvas, panels);
    drawPositions(canvas, panels);
}
