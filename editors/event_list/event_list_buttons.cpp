/*
 * The editing buttons of the event list. Delete, insert note, insert other, change and quantize
 * act on the editor's current event only when the list is open, not following the song and has a
 * current event; cue needs only an open list and a current event. Each edit runs inside
 * changeEditedChain, whose callback changes the chain and returns the event to make current.
 * Inserts go through insertAt, which counts the blocks the records took against the editor, and
 * deletes count the freed blocks as a negative number.
 */
#include "editors/event_list/event_list_buttons.h"

#include <algorithm>
#include <vector>

#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/home/program_transport.h"
#include "platform/ui/message_box.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"
#include "transport/transport_control.h"

namespace {

// insertNote and insertOther do nothing while the song has fewer free blocks than this.
constexpr uint32_t kMinFreeBlocks = 4;
// Written into the first data byte of a tempo event inserted into an empty tempo chain at bar one.
constexpr int kDefaultInsertTempo = 120;
constexpr const char* kDeleteNoteOffQuestion = "Delete single note off?";
constexpr const char* kLongSysexMessage = "Can't change that long sysex messages!";
constexpr const char* kTextWithTextMessage = " Can't convert text event containing text!";
// The body of every sysex this file makes: a zero byte, then end of exclusive. changeCurrentEvent
// converts a sysex only if it is exactly this short form.
constexpr uint8_t kShortSysexBody[] = {0x00, kStatusEndOfExclusive};

SequencerState& song() { return *programValues().state; }

// Following the song or having no current event makes every editing button a no-op.
bool editable(const EventListEditor& editor) { return editor.open && !editor.follow && editor.current; }

// Inserts the records at p and counts the blocks they took; nullptr when the pool had none.
EventRecord* insertAt(SequencerState& state, const EventListEditor& editor, EventRecord* p, const std::vector<EventRecord>& records) {
    // insertRecords returns a negative count on failure; otherwise it returns the blocks the
    // records used, which are added to the editor's count.
    const int taken = insertRecords(state, p, records);
    if (taken < 0) return nullptr;
    countEditedBlocks(state, editor, taken);
    return p;
}

EventRecord record(uint8_t status, uint32_t tick, uint8_t byte0, uint8_t byte1) {
    // The two data bytes lead the record and the status byte is its sixth byte.
    EventRecord made{{byte0, byte1, 0, 0, 0, status}};
    made.setTick(tick);
    return made;
}

// The position of a row: the end row's is the last event's, where an event inserted there
// keeps the chain in order.
uint32_t rowTick(const SequencerState& state, EventRecord* p) {
    if (!isChainEnd(p)) return p->tick();
    // On the end row, the tick comes from the record before it. If that record does not start an
    // event, as in an empty chain, the tick is bar one.
    EventRecord* last = prevEvent(state, p);
    return startsEvent(last) ? last->tick() : kBarOne;
}

// The first event after p with a tick above t, where a record at t goes in time order.
EventRecord* placeAfter(const SequencerState& state, EventRecord* p, uint32_t t) {
    while (!isChainEnd(p) && p->tick() <= t) p = nextEvent(state, p);
    // This skips every event at or before t. With ticks 10, 11, 11, 12 and t = 11, it returns the
    // event at 12.
    return p;
}

// A note on at `at` (which holds tick t) and its note off one tick later, or where the next
// note of the same pitch and channel starts; that note becomes the note off when they meet.
EventRecord* insertNoteAt(SequencerState& state, const EventListEditor& editor, EventRecord* at, uint32_t t) {
    const NoteTemplate& note = editor.noteTemplate;
    EventRecord* noteOn = insertAt(state, editor, at, {record(note.status, t, note.pitch, note.velocity)});
    if (!noteOn) return nullptr;
    EventRecord* next = nextEvent(state, noteOn);
    // Only events up to t + 1 are scanned, because a matching note further on cannot collide with
    // this note's off.
    for (; !isChainEnd(next) && next->tick() <= t + 1; next = nextEvent(state, next)) {
        if (isNoteOn(next) && next->status() == note.status && next->data1() == note.pitch) break;
    }
    // This holds only when the loop broke on a note on of the same status and pitch.
    if (!isChainEnd(next) && next->tick() <= t + 1 && isNoteOn(next)) {
        // A same-pitch note at the same tick gets velocity 0, so it serves as the new note's off.
        if (next->tick() == t) {
            next->setData2(0);
            return noteOn;
        }
        // A same-pitch note at t + 1 gets a zero-velocity note on inserted just before it, at its
        // tick.
        insertAt(state, editor, next, {record(note.status, next->tick(), note.pitch, 0)});
        return noteOn;
    }
    EventRecord* offPlace = placeAfter(state, nextEvent(state, noteOn), t + 1);
    // The off is a 0x8n with the template's channel and release velocity 64. If it cannot be
    // inserted, the note on is removed so no unpaired note on remains.
    if (!insertAt(state, editor, offPlace, {record(uint8_t(0x80 | (note.status & 0x0F)), t + 1, note.pitch, 64)})) {
        deleteEvent(state, noteOn);
        return nullptr;
    }
    return noteOn;
}

std::vector<EventRecord> otherTemplateRecords(const OtherTemplate& other, uint32_t t) {
    // Sysex and text templates give a short sysex or an empty text. Any other template gives a
    // single channel record.
    if (other.sysex) return sysexRecords(t, kShortSysexBody);
    if (other.text) return textRecords(t, "");
    return {record(other.status, t, other.data1, other.data2)};
}

// What "Insert Other" puts after the current event: a copy of its kind.
std::vector<EventRecord> otherAfter(EventListEditor& editor, const EventRecord& current) {
    const uint32_t t = current.tick();
    const uint8_t status = current.status();
    if (status == kStatusSysex) return sysexRecords(t, kShortSysexBody);
    if (status == kStatusText) return textRecords(t, "");
    // Channel messages 0xA0 to 0xEF are duplicated whole and become the template for later inserts
    // on the end row or in an empty track.
    if (status >= 0xA0 && status < 0xF0) {
        editor.otherTemplate = {status, current.data1(), current.data2(), false, false};
        return {current};
    }
    // Note ons and offs, and system statuses other than sysex and text, insert the template's
    // channel message instead, with its sysex and text flags dropped.
    OtherTemplate channelOnly = editor.otherTemplate;
    channelOnly.sysex = channelOnly.text = false;
    return otherTemplateRecords(channelOnly, t);
}

}  // namespace

void showRefusal(Window* window, const char* text) { messageBox(window, text, kProgramTitle, kMbOk | kMbIconError); }

void deleteCurrentEvent(Window* window) {
    EventListEditor& editor = eventListEditor();
    if (!editable(editor) || isChainEnd(editor.current)) return;
    SequencerState& state = song();
    EventRecord* event = editor.current;
    // A signature that is the first event of the edited chain is never deleted.
    if (event->status() == kStatusSignature && event == editedChain(state, editor)) return;
    // A note off is deleted only after the user answers yes.
    if (isNoteOff(event) &&
        messageBox(window, kDeleteNoteOffQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    EventRecord* before = prevEvent(state, event);
    // The record before the deleted event survives the delete. The cursor lands after it, or on
    // the chain's new first event when that record is the back link.
    const bool atStart = before->status() == kStatusBackLink;
    bool overflow = false;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        if (event->status() == kStatusSignature) {
            // A signature delete that overflows a measure changes nothing. The event stays current
            // and the message is shown after the change returns.
            overflow = deleteSignature(s, s.activeSignature, event) == SignatureEdit::overflow;
            if (overflow) return event;
        } else {
            int freed = 0;
            if (isNoteOn(event)) {
                // Deleting a note on also deletes its note off, if one is found; the freed blocks
                // of both are counted.
                NoteOffSearch off = findNoteOff(s, event);
                if (off.found) freed += deleteGroup(s, off.position);
            }
            freed += deleteGroup(s, event);
            countEditedBlocks(s, editor, -freed);
        }
        EventRecord* first = editedChain(s, editor);
        return firstListed(s, editor, atStart ? first : nextEvent(s, before));
    });
    if (overflow) showRefusal(window, kMeasureOverflowMessage);
}

void insertNote(Window* window) {
    EventListEditor& editor = eventListEditor();
    // Only the track editor inserts notes.
    if (!editable(editor) || editor.kind != EditorKind::track || song().freeBlocks < kMinFreeBlocks) return;
    EventRecord* current = editor.current;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        EventRecord* first = editedChain(s, editor);
        if (isChainEnd(first)) return insertNoteAt(s, editor, first, kBarOne);
        EventRecord* inserted = nullptr;
        // On a note on, that note becomes the template and the new note goes right after it at the
        // same tick. On other rows, the new note goes before the current event at its row tick.
        if (isNoteOn(current)) {
            editor.noteTemplate = {current->status(), current->data1(), current->data2()};
            inserted = insertNoteAt(s, editor, nextEvent(s, current), current->tick());
        } else {
            inserted = insertNoteAt(s, editor, current, rowTick(s, current));
        }
        // orderNoteOffs gets the inserted note on, which is nullptr when the insert failed.
        return orderNoteOffs(s, first, inserted);
    });
}

void insertOther(Window* window) {
    EventListEditor& editor = eventListEditor();
    if (!editable(editor) || song().freeBlocks < kMinFreeBlocks) return;
    SequencerState& state = song();
    EventRecord* current = editor.current;
    EventRecord* first = editedChain(state, editor);
    const bool empty = isChainEnd(first);
    switch (editor.kind) {
        case EditorKind::track:
            changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
                // Track: an empty chain gets the template at bar one, and the end row gets it at
                // the last event's tick. Any other row gets a record of the current event's kind
                // after it.
                if (empty) return insertAt(s, editor, first, otherTemplateRecords(editor.otherTemplate, kBarOne));
                if (isChainEnd(current)) return insertAt(s, editor, current, otherTemplateRecords(editor.otherTemplate, rowTick(s, current)));
                return insertAt(s, editor, nextEvent(s, current), otherAfter(editor, *current));
            });
            return;
        case EditorKind::tempo:
            changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
                if (empty) return insertAt(s, editor, first, {record(kStatusTempo, kBarOne, kDefaultInsertTempo, 0)});
                // Tempo: the end row inserts nothing. Other rows duplicate the current tempo right
                // after it.
                if (isChainEnd(current)) return nullptr;
                return insertAt(s, editor, nextEvent(s, current), {*current});
            });
            return;
        case EditorKind::signature: {
            if (isChainEnd(current)) return;
            // Signature: a copy of the current signature goes one of its bars later. For example,
            // a signature at 0 with bar length 1536 followed by one at 1536 is refused, because
            // the next tick is not above t.
            const uint32_t t = current->tick() + uint32_t(barLength(signatureOf(*current)));
            EventRecord* next = nextEvent(state, current);
            if (isChainEnd(next) ? t >= kLastTick : next->tick() <= t) return;
            EventRecord copy = *current;
            copy.setTick(t);
            changeEditedChain(window, [&](SequencerState& s) { return insertAt(s, editor, next, {copy}); });
            return;
        }
    }
}

void changeCurrentEvent(Window* window) {
    EventListEditor& editor = eventListEditor();
    if (!editable(editor) || editor.kind != EditorKind::track || isChainEnd(editor.current)) return;
    SequencerState& state = song();
    EventRecord* event = editor.current;
    const uint8_t status = event->status();
    const uint8_t kind = status & 0xF0;
    // Only a one-record sysex whose second byte is end of exclusive can be converted, so no longer
    // body is lost.
    if (status == kStatusSysex && (eventLength(state, event) > 1 || event->bytes[1] != kStatusEndOfExclusive)) {
        return showRefusal(window, kLongSysexMessage);
    }
    if (status == kStatusText && !readText(state, event).empty()) return showRefusal(window, kTextWithTextMessage);
    // Tempo, signatures, note ons that isNoteOn accepts, and statuses above text keep their kind.
    if (isNoteOn(event) || status == kStatusTempo || status == kStatusSignature || status > kStatusText) return;
    changeEditedChain(window, [&](SequencerState&) {
        // Kept in the editor across calls, so pitch bend data survives the trip through sysex and
        // text.
        ChangeMemory& kept = editor.changeMemory;
        // Each press moves one step along the cycle 8n, 9n, An, Bn, Cn, Dn, En, sysex, text and
        // back to An. Note offs become zero-velocity note ons, and a remaining 9n becomes a note
        // off with velocity 64.
        if (kind == 0x80) {
            event->setStatus(uint8_t(0x90 | (status & 0x0F)));
            event->setData2(0);
        } else if (kind == 0x90) {
            event->setStatus(uint8_t(0x80 | (status & 0x0F)));
            event->setData2(64);
        } else if (kind >= 0xA0 && kind < 0xE0) {
            event->setStatus(uint8_t(status + 0x10));
        } else if (kind == 0xE0) {
            kept = {uint8_t(status & 0x0F), event->data1(), event->data2()};
            event->setStatus(kStatusSysex);
            event->bytes[0] = kShortSysexBody[0];
            event->bytes[1] = kShortSysexBody[1];
        } else if (status == kStatusSysex) {
            event->setStatus(kStatusText);
            event->bytes[0] = event->bytes[1] = 0;
        } else {
            event->setStatus(uint8_t(0xA0 | kept.channel));
            event->bytes[0] = kept.data1;
            event->bytes[1] = kept.data2;
        }
        return event;
    });
}

void cueCurrentEvent() {
    EventListEditor& editor = eventListEditor();
    if (!editor.open || !editor.current || isChainEnd(editor.current)) return;
    SequencerState& state = song();
    const bool running = engineRunning(state);
    // A running transport is always stopped. When the list is following it, the press only stops
    // the transport.
    if (running) stopButton(programTransport());
    if (running && editor.follow) return;
    // The song position is the event's tick plus the editor's song offset, capped at kLastTick.
    moveSongPosition(std::min(editor.current->tick() + editor.songOffset, kLastTick));
}

void quantizeCurrentNote(Window* window, bool quantize) {
    EventListEditor& editor = eventListEditor();
    if (!editable(editor) || editor.kind != EditorKind::track || !isNoteOn(editor.current)) return;
    EventRecord* noteOn = editor.current;
    const uint8_t pitch = noteOn->data1(), status = noteOn->status();
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        // The earlier shift is undone first, so Deq restores the note and Qua quantizes from its
        // unshifted tick.
        undoShift(s, noteOn);
        if (quantize) {
            QuantizeCarry carry;
            const int q = grooveNumber(programValues().timebase.grooveStep);
            quantizeNote(s, quantizeSettings(programValues()), q, noteOn, carry);
        }
        const uint32_t t = noteOn->tick();
        EventRecord* first = editedChain(s, editor);
        // The chain is re-sorted because the note's tick may have moved past its neighbours.
        sortChain(s, first);
        // The note is found again at its new tick.
        for (EventRecord* p = findFirstAtOrAfter(s, first, t); !isChainEnd(p) && p->tick() == t; p = nextEvent(s, p)) {
            // The note on with the same status and pitch at the new tick becomes current. If none
            // is found, nullptr is returned.
            if (p->status() == status && p->data1() == pitch && isNoteOn(p)) return p;
        }
        return nullptr;
    });
}
