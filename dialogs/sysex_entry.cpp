/*
 * Edits a text event or a system-exclusive message as typed text in the shared "SysEditBox". Each
 * entry point reads the event's bytes across its continuation records and turns down events too
 * long to show. It then runs the box, builds new records from the accepted text, and swaps them in
 * through rewriteMultiRecord with the engine halted. BoxData carries the text, the limits and the
 * fault position between the dialog procedure and the callers. For sysex the box reopens, with the
 * fault selected, until the text parses or the user cancels.
 */
#include "dialogs/sysex_entry.h"

#include <optional>
#include <string>
#include <vector>

#include "dialogs/sysex_parse.h"
#include "dialogs/typed_text.h"
#include "drawing/drawing_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "resources/value_dialog_templates.h"
#include "song/chain.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// Shown when the read limit is reached before the event's terminating byte.
constexpr const char* kTooLongMessage = "Can't edit that long messages!";
constexpr int kMaxSysexText = 3000;
// editSysex opens nothing unless the state has at least this many free blocks.
constexpr uint32_t kMinSysexFreeBlocks = 10;

struct BoxData {
    Window* owner;
    const char* heading;
    int highestCode;  // of the characters the records hold
    int maxChars;
    std::string text;
    // Index of the character to select when the box opens, -1 for none; editSysex sets it from the
    // last parse, so a reopened box highlights the fault.
    int errorPosition;
    // Set only when OK passes typedTextFits; runBox clears it before every run, so a later Cancel
    // reports false.
    bool accepted;
};

intptr_t SYSEDITDLGPROC(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t) {
    auto* data = static_cast<BoxData*>(dialogUserData(dialog));
    switch (message) {
        case DialogMessage::Init:
            setItemText(dialog, kSysEditHeading, data->heading);
            limitItemText(dialog, kSysEditField, data->maxChars);
            setItemText(dialog, kSysEditField, data->text);
            setItemFocus(dialog, kSysEditField);
            centreDialog(dialog, windowRect(data->owner));
            if (data->errorPosition >= 0) selectItemText(dialog, kSysEditField, data->errorPosition, 1);
            return 0;
        case DialogMessage::Command:
            if (wParam == 1) {
                if (!typedTextFits(dialog, kSysEditField, data->highestCode, data->owner)) return 1;
                // The accepted text is cut to maxChars as well as limited in the control.
                data->text = itemText(dialog, kSysEditField).substr(0, size_t(data->maxChars));
                data->accepted = true;
                endDialog(dialog, 1);
            } else if (wParam == 2) {
                endDialog(dialog, 2);
            }
            return 1;
        default: return 0;
    }
}

// Runs the box centred over the owner; false on Cancel.
bool runBox(const MultiRecordEditor& editor, BoxData& data) {
    DialogTemplate patched{};
    if (!loadDialogTemplate("SysEditBox", editor.zoomLevel, patched)) return false;
    data.accepted = false;
    runDialog(editor.owner, patched, SYSEDITDLGPROC, &data);
    // The owner redraws only after an accepted edit, before any rewrite.
    if (data.accepted && editor.redraw) editor.redraw();
    return data.accepted;
}

// The bytes of a multi-record event, at most limit, up to the first one stop says ends it.
template <typename Stop>
std::vector<uint8_t> readContents(const SequencerState& state, EventRecord* event, size_t limit, Stop stop) {
    std::vector<uint8_t> bytes;
    readBytes(state, event, [&](uint8_t byte) {
        // The limit is tested before storing, so at most limit bytes are kept and the read stops
        // there.
        if (bytes.size() >= limit) return false;
        bytes.push_back(byte);
        // The stopping byte is stored before it is tested, so the terminator is the last byte
        // returned when one is found.
        return !stop(byte);
    });
    return bytes;
}

bool rewrite(SequencerState& state, EventRecord* event, const std::vector<EventRecord>& records,
             const MultiRecordEditor& editor) {
    BusyCursor busy;
    std::optional<int> blocks;
    {
        // The halt covers only the rewrite; resynchronise runs after it ends, whether or not the
        // rewrite succeeded.
        EngineHalt halt(state);
        blocks = rewriteMultiRecord(state, event, records);
    }
    resynchronise(state);
    if (!blocks) {
        messageBox(editor.owner, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
        return false;
    }
    // The net block change is reported only on success and may be negative.
    if (editor.countBlocks) editor.countBlocks(*blocks);
    return true;
}

}  // namespace

std::optional<int> rewriteMultiRecord(SequencerState& state, EventRecord* p, std::span<const EventRecord> records) {
    // The new records go in front of the old, so a pool that cannot take them leaves all.
    const int taken = insertRecords(state, p, records);
    if (taken < 0) return std::nullopt;
    EventRecord* old = p;
    // Steps over one slot for each new record to reach the old event, which now follows them.
    for (size_t i = 0; i < records.size(); ++i) old = nextSlot(state, old);
    // The old first record and its continuations are deleted. The result is the net change: for
    // example, 3 blocks taken and 5 released give -2.
    const int released = deleteGroup(state, old);
    return taken - released;
}

bool editTextEvent(SequencerState& state, EventRecord* event, const MultiRecordEditor& editor) {
    // One byte more than the longest text leaves room for the terminating zero. A text that fills
    // the limit without reaching a zero is treated as too long.
    const std::vector<uint8_t> bytes = readContents(state, event, kMaxTextLength + 1, [](uint8_t b) { return b == 0; });
    if (bytes.empty() || bytes.back() != 0) {
        messageBox(editor.owner, kTooLongMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return false;
    }
    // The box is given the text without its trailing zero and takes plain ASCII only.
    BoxData data{editor.owner, "Edit Text Event", kTextEventHighest, int(kMaxTextLength), std::string(bytes.begin(), bytes.end() - 1), -1, false};
    if (!runBox(editor, data)) return false;
    return rewrite(state, event, textRecords(event->tick(), data.text), editor);
}

bool editSysex(SequencerState& state, EventRecord* event, const MultiRecordEditor& editor) {
    if (state.freeBlocks < kMinSysexFreeBlocks) {
        messageBox(editor.owner, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
        return false;
    }
    // The read contents begin after the start byte, which is put back here so that the text shows
    // the whole F0 to F7 message.
    std::vector<uint8_t> bytes{kStatusSysex};
    const std::vector<uint8_t> body =
        readContents(state, event, kMaxSysexBytes - 1, [](uint8_t b) { return b == kStatusEndOfExclusive; });
    bytes.insert(bytes.end(), body.begin(), body.end());
    // bytes always holds the start byte, so back() is safe; a missing end byte means the read was
    // cut off by the limit.
    if (bytes.back() != kStatusEndOfExclusive) {
        messageBox(editor.owner, kTooLongMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return false;
    }
    BoxData data{editor.owner, "Edit System Exclusive", kLatin1Highest, kMaxSysexText, sysexText(bytes), -1, false};
    for (;;) {
        if (!runBox(editor, data)) return false;
        // parseSysex upper-cases data.text in place, so a reopened box shows the upper-cased text.
        SysexParse parse = parseSysex(data.text);
        data.errorPosition = parse.errorPosition;
        if (parse.result == kSysexValid) {
            // The leading F0 is dropped again to match the stored form; the F7 is kept.
            const std::vector<uint8_t> message(parse.bytes.begin() + 1, parse.bytes.end());
            return rewrite(state, event, sysexRecords(event->tick(), message), editor);
        }
        // After the message the loop reopens the box with the fault position just stored.
        messageBox(editor.owner, sysexParseMessage(parse.result), kProgramTitle, kMbOk | kMbIconExclamation);
    }
}
