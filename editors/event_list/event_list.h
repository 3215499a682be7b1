#pragma once
#include <cstdint>

#include "editors/event_list/event_row.h"
#include "drawing/screen_field.h"
#include "resources/command_ids.h"
#include "song/chain_place.h"

struct Canvas;
struct MainPanels;
struct PushButton;
struct Window;

// Field numbers of the editor's tree, below field 13 of the main window while it is open.
enum EditorFieldNumber : int {
    kEditorFrame = 1001,
    kListArea = 1002,
    kEventPositionColumn = 1003,
    kEventKindColumn = 1004,
    kEventChannelColumn = 1005,
    kEventFirstDataColumn = 1006,
    kEventSecondDataColumn = 1007,
    kEventInfoColumn = 1008,
    kArrowUpField = 1010,
    kArrowDownField = 1011,
    kGridZoomField = 1012,
    kGridKeyWidthField = 1013,
    kEditorPositionField = 1014,
};

enum class EditorKind { track, tempo, signature };

constexpr int kEventRows = 16;
constexpr uint32_t kLastEditorPosition = 0xFEC18;  // past the song-mode offset
constexpr int kEditorFieldCount = 14;
constexpr int kEditorButtonCount = 19;
// The editor's push buttons by command; its buttons array holds them from the first on.
enum EditorButtonCommand : int {
    kFirstEditorButton = 5250,
    kOkButton = kFirstEditorButton,
    kUnlockButton = 5251,
    kDeleteButton = 5252,
    kCueButton = 5253,
    kFirstFilterButton = 5254,  // on, off, prg, pw, aft, ctr
    kLastFilterButton = 5259,
    kQuantizeButton = 5260,
    kDequantizeButton = 5261,
    kStepInputButton = 5262,
    kInsertNoteButton = 5263,
    kInsertOtherButton = 5264,
    kChangeEventButton = 5265,
    kHideGrooveButton = 5266,
    kSnapButton = 5267,
    kProcessTempoButton = 5268,  // the tempo editor's "Process...": the shell opens the tempo processing
};

struct NoteTemplate {
    uint8_t status = 0x90;
    uint8_t pitch = 64;
    uint8_t velocity = 64;
};

struct OtherTemplate {
    uint8_t status = 0xA0;
    uint8_t data1 = 64;
    uint8_t data2 = 64;
    bool sysex = false;  // the next other event is a short system exclusive message
    bool text = false;   // the next other event is an empty text event
};

// What "Change Event" keeps of a pitch wheel it turns into a system exclusive message, for
// the polyphonic pressure that ends the cycle.
struct ChangeMemory {
    uint8_t channel = 0;
    uint8_t data1 = 64;
    uint8_t data2 = 64;
};

// The one editor of the program; its filters and templates live on between openings.
struct EventListEditor {
    bool open = false;
    EditorKind kind = EditorKind::track;
    bool grid = false;  // the grid mode of the track editor
    int pattern = 0;
    int track = 0;
    // current, rows and lastFound point into the chain only while place is current: any
    // change of the song's chains since they were taken makes eventListEditor() find the
    // current event again by its place and rebuild the rest.
    EventRecord* current = nullptr;
    ChainPlace place;
    int cursorRow = 0;
    bool follow = false;
    bool transportRunning = false;  // as the last timer tick saw it
    uint32_t seenPosition = 0;      // the song position the last timer tick saw
    // Groove steps the next step-input chord lasts; each pedal press while keys are held adds
    // one. Switching step input and closing start it afresh.
    uint16_t stepMultiplier = 1;
    bool keepCurrent = false;  // the next placement keeps the cursor on its event
    EventFilters filters;
    NoteTemplate noteTemplate;
    OtherTemplate otherTemplate;
    ChangeMemory changeMemory;
    EventRecord* rows[kEventRows] = {};
    uint32_t songOffset = 0;
    uint32_t lastSearchTick = 0;
    EventRecord* lastFound = nullptr;
    ScreenField fields[kEditorFieldCount] = {};
    ScreenField* homeChildren = nullptr;  // field 13's own children while the editor is open
    PushButton* buttons[kEditorButtonCount] = {};
    bool greyed[64] = {};  // the menu items this opening greyed, by place in the list
};

// The editor, its remembered events checked against the song's chain changes first.
EventListEditor& eventListEditor();
void resetEventListEditor();
// Makes event the current one and remembers its place.
void setCurrentEvent(const SequencerState& state, EventListEditor& editor, EventRecord* event);

// The chain the editor shows: the track's, the tempo chain or the active signature chain;
// nullptr when the track holds no data.
EventRecord* editedChain(SequencerState& state, const EventListEditor& editor);
// The song-mode offset as the rows show it: added to positions only with "Actual Position".
uint32_t shownOffset(const EventListEditor& editor);
// Adds blocks taken (negative: given back) to the block count of the chain shown.
void countEditedBlocks(SequencerState& state, const EventListEditor& editor, int delta);
// Walking over listed events only; both stop at the chain's end or start (nullptr).
EventRecord* nextListed(const SequencerState& state, const EventListEditor& editor, EventRecord* p);
// The first listed event from first on (the chain's end when none is).
EventRecord* firstListed(const SequencerState& state, const EventListEditor& editor, EventRecord* first);
EventRecord* previousListed(const SequencerState& state, const EventListEditor& editor, EventRecord* p);

// Places the list around the song position (or the current event after an edit) and fills
// the row table.
void placeEventList(SequencerState& state, EventListEditor& editor);
// Moves the cursor one listed event up (-1) or down (1); false at either end.
bool moveEventCursor(SequencerState& state, EventListEditor& editor, int direction);

// The rectangle of one row of the list area.
Rect eventRowRect(const MainPanels& panels, int row);
void paintEventList(Canvas* canvas, MainPanels& panels, EventListEditor& editor);
// Field 1014: the step position, in the track editor only.
void drawEditorPosition(Canvas* canvas, MainPanels& panels, const EventListEditor& editor);
// One list row's text, right-aligned in the fixed font, inverted on the cursor row.
void drawListRow(Canvas* canvas, MainPanels& panels, int row, std::string_view text, Color color, bool cursor);
void drawEventRow(Canvas* canvas, MainPanels& panels, EventListEditor& editor, int row);
