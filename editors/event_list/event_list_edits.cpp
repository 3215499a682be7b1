/*
 * Turns edits of the event list's columns into changes of the edited chain. Clicked steps and
 * typed values both arrive at setColumnValue, moveCurrentTo or setLength. These clamp the value to
 * what the column allows and hand a closure to changeEditedChain, which runs it with the engine
 * halted. The closure returns the event the cursor stays on, since a moved event may have a new
 * address. Afterwards the engine is resynchronised and the list is placed and redrawn around the
 * kept event.
 */
#include "editors/event_list/event_list_edits.h"

#include <algorithm>

#include "editors/event_list/event_list.h"
#include "dialogs/click_rule.h"
#include "dialogs/value_fields.h"
#include "editors/event_list/event_list_refresh.h"
#include "editors/home/home_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/timebase.h"
#include "transport/engine_control.h"

namespace {

// Bounds for a typed or stepped tempo, which is stored in the tempo event's first byte.
constexpr int kMinTempo = 25;
constexpr int kMaxTempo = 250;

SequencerState& song() { return *programValues().state; }

// Called only after changeEditedChain has returned, so the box never opens while the engine is
// halted.
void showOverflow(Window* window) { messageBox(window, kMeasureOverflowMessage, kProgramTitle, kMbOk | kMbIconError); }

// Moves a note on with its note off by delta ticks; returns the note on's new place.
EventRecord* moveNote(SequencerState& state, EventRecord* first, EventRecord* noteOn, EventRecord* noteOff, int32_t delta) {
    // The partner farther along the move goes first, so the other keeps its address.
    if (delta > 0) {
        moveEvent(state, first, noteOff, delta);
        // moveEvent returns the note on's new place, and orderNoteOffs then reorders note offs
        // around it; its result is what the caller keeps as the cursor.
        return orderNoteOffs(state, first, moveEvent(state, first, noteOn, delta));
    }
    // Moving back, the note on goes first and its new place is kept before the note off follows.
    EventRecord* moved = moveEvent(state, first, noteOn, delta);
    moveEvent(state, first, noteOff, delta);
    return orderNoteOffs(state, first, moved);
}

// The note on is kept within 0 and its note off within the last tick.
int32_t clampNoteDelta(const EventRecord* noteOn, const EventRecord* noteOff, int32_t delta) {
    const int32_t start = int32_t(noteOn->tick()), end = int32_t(noteOff->tick());
    // Example: a note on at 100 and its note off at 580, with a wanted delta of -300, give -100.
    // The note on lands on tick 0 and the length of 480 is unchanged.
    return std::clamp(delta, -start, int32_t(kLastTick) - end);
}

// The note off of a note on, as the length is kept: shortened to end no later than the
// next note on of the same pitch and channel.
uint32_t lengthLimit(SequencerState& state, EventRecord* noteOn) {
    // Without a later note of the same pitch, the length may reach the last tick.
    uint32_t limit = kLastTick - noteOn->tick();
    for (EventRecord* p = nextEvent(state, noteOn); !isChainEnd(p); p = nextEvent(state, p)) {
        // status() holds both kind and channel, so only a note on of the same channel and pitch
        // counts; the first one found ends the search.
        if (isNoteOn(p) && p->status() == noteOn->status() && p->data1() == noteOn->data1()) {
            // Example: a note on at 960 and the next matching note on at 1440 give a limit of 480.
            limit = std::min(limit, p->tick() - noteOn->tick());
            break;
        }
    }
    return limit;
}

void setLength(Window* window, int32_t length) {
    EventListEditor& editor = eventListEditor();
    EventRecord* noteOn = editor.current;
    changeEditedChain(window, [&](SequencerState& state) {
        // The note off is looked up inside the halt, against the chain as it stands.
        NoteOffSearch off = findNoteOff(state, noteOn);
        // A note on without a note off is left as it is.
        if (!off.found) return noteOn;
        const int32_t kept = std::clamp(length, 0, int32_t(lengthLimit(state, noteOn)));
        // The note off moves by the kept length minus the present one. A length of 240 asked to be
        // 480, with a limit of 300, moves it by 60.
        moveEvent(state, editedChain(state, editor), off.position, kept - int32_t(off.position->tick() - noteOn->tick()));
        return orderNoteOffs(state, editedChain(state, editor), noteOn);
    });
}

void moveCurrentTo(Window* window, int32_t target) {
    EventListEditor& editor = eventListEditor();
    EventRecord* event = editor.current;
    // Note offs never move on their own; they follow their note on.
    if (isNoteOff(event)) return;
    SequencerState& state = song();
    if (event->status() == kStatusSignature) {
        const Signature signature = signatureOf(*event);
        // Integer division truncates toward zero, so only whole bars count. With a bar of 1920
        // ticks, a target 2500 ticks later moves one bar, and one 1000 ticks away moves none.
        const int32_t bars = (target - int32_t(event->tick())) / barLength(signature);
        if (bars == 0) return;
        bool overflow = false;
        changeEditedChain(window, [&](SequencerState& s) {
            // The overflow flag is carried out of the closure so the message comes after the
            // change has finished.
            SignatureMove move = moveSignature(s, s.activeSignature, event, bars);
            overflow = move.overflow;
            return event;
        });
        if (overflow) showOverflow(window);
        return;
    }
    if (isNoteOn(event)) {
        NoteOffSearch off = findNoteOff(state, event);
        if (!off.found) return;
        // The delta is clamped so both the note on and its note off stay within 0 and the last
        // tick.
        const int32_t delta = clampNoteDelta(event, off.position, target - int32_t(event->tick()));
        // A clamped delta of zero returns before changeEditedChain, so nothing is resynchronised
        // or redrawn.
        if (delta == 0) return;
        changeEditedChain(window, [&](SequencerState& s) {
            return moveNote(s, editedChain(s, editor), event, off.position, delta);
        });
        return;
    }
    // Any other event moves alone; its target is first clamped into 0 to kLastTick.
    const int32_t delta = std::clamp(target, 0, int32_t(kLastTick)) - int32_t(event->tick());
    if (delta == 0) return;
    changeEditedChain(window, [&](SequencerState& s) { return moveEvent(s, editedChain(s, editor), event, delta); });
}

// Sets a data byte of the current event (and its note off for a note on's pitch).
void setData(Window* window, bool second, int value) {
    EventListEditor& editor = eventListEditor();
    EventRecord* event = editor.current;
    changeEditedChain(window, [&](SequencerState& state) {
        if (!second && isNoteOn(event)) {
            NoteOffSearch off = findNoteOff(state, event);
            // The note off takes the new pitch too, so it still ends this note.
            if (off.found) off.position->setData1(uint8_t(value));
        }
        if (second) event->setData2(uint8_t(value));
        else event->setData1(uint8_t(value));
        // A note of a new key may now end where another note of that key begins.
        event = orderNoteOffs(state, editedChain(state, editor), event);
        return event;
    });
    // After the change, a new velocity becomes the velocity for new notes, and any changed note on
    // is heard.
    if (isNoteOn(event)) {
        if (second) editor.noteTemplate.velocity = uint8_t(value);
        previewEvent(*event);
    }
}

void setChannel(Window* window, int channel) {
    EventListEditor& editor = eventListEditor();
    EventRecord* event = editor.current;
    changeEditedChain(window, [&](SequencerState& state) {
        if (isNoteOn(event)) {
            NoteOffSearch off = findNoteOff(state, event);
            // Only the low nibble changes: status 0x93 set to channel 5 becomes 0x95, still a note
            // on.
            if (off.found) off.position->setStatus(uint8_t((off.position->status() & 0xF0) | channel));
        }
        event->setStatus(uint8_t((event->status() & 0xF0) | channel));
        event = orderNoteOffs(state, editedChain(state, editor), event);
        return event;
    });
    // The new status, channel included, becomes the one used for new notes.
    if (isNoteOn(event)) editor.noteTemplate.status = event->status();
}

void setSignature(Window* window, Signature wanted) {
    EventRecord* event = eventListEditor().current;
    // An invalid signature is dropped before anything is halted.
    if (!isValidSignature(wanted.numerator, wanted.denominator)) return;
    SignatureEdit result = SignatureEdit::done;
    changeEditedChain(window, [&](SequencerState& state) {
        result = changeSignature(state, event, wanted);
        return event;
    });
    if (result == SignatureEdit::overflow) showOverflow(window);
}

// Status bytes 0x80 to 0xEF are the MIDI channel messages, which carry their channel in the low
// nibble.
bool channelEvent(const EventRecord* event) { return event->status() >= 0x80 && event->status() < 0xF0; }

bool hasSecondData(const EventRecord* event) {
    const uint8_t kind = event->status() & 0xF0;
    // Note off, note on, key pressure, control change and pitch wheel carry a second data byte;
    // program change and channel pressure do not.
    return kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0 || kind == 0xE0;
}

// Sets the value of a column of the current event, clamped to what the column allows.
void setColumnValue(Window* window, int column, int value) {
    EventRecord* event = eventListEditor().current;
    const uint8_t status = event->status();
    switch (column) {
        case kEventChannelColumn:
            // Stored as 0 to 15; typed values arrive already reduced by one.
            if (channelEvent(event)) setChannel(window, std::clamp(value, 0, 15));
            return;
        case kEventFirstDataColumn:
            if (status == kStatusTempo) {
                // The tempo is clamped to 25 to 250 and written straight into the event's first
                // byte.
                const int bpm = std::clamp(value, kMinTempo, kMaxTempo);
                changeEditedChain(window, [&](SequencerState&) {
                    event->bytes[0] = uint8_t(bpm);
                    return event;
                });
            } else if (status == kStatusSignature) {
                // Only the numerator is clamped here; the denominator is kept as it is.
                setSignature(window, {std::clamp(value, kMinNumerator, kMaxNumerator), signatureOf(*event).denominator});
            } else if (channelEvent(event)) {
                setData(window, false, std::clamp(value, 0, 127));
            }
            return;
        case kEventSecondDataColumn:
            if (status == kStatusSignature) {
                // The denominator is not clamped; setSignature drops any value that
                // isValidSignature refuses.
                setSignature(window, {signatureOf(*event).numerator, value});
            } else if (channelEvent(event) && hasSecondData(event)) {
                // A note on's velocity is kept at 1 or more, since a MIDI note on with velocity 0
                // counts as a note off.
                setData(window, true, std::clamp(value, isNoteOn(event) ? 1 : 0, 127));
            }
            return;
        case kEventInfoColumn:
            // For a control change, the info column edits the first data byte, the controller
            // number.
            if ((status & 0xF0) == 0xB0) setData(window, false, std::clamp(value, 0, 127));
            return;
        default: return;
    }
}

}  // namespace

// An edit refused while recording changes nothing, not even the cursor.
void changeEditedChain(Window* window, const std::function<EventRecord*(SequencerState&)>& change) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = song();
    if (refusedWhileRecording(window, state)) return;
    EventRecord* kept;
    {
        // EngineHalt lives only for this block, so the engine is stopped while change runs and
        // released before resynchronise.
        EngineHalt halt(state);
        kept = change(state);
    }
    resynchronise(state);
    if (editor.kind == EditorKind::track) requestTrackRelease(state, editor.pattern, editor.track);
    // The chain has changed and a remembered search result may point at a moved event, so it is
    // forgotten.
    editor.lastFound = nullptr;
    makeCurrentEvent(window, kept);
}

void stepCurrentEvent(Window* window, int column, int buttonCode, PositionPart part) {
    EventListEditor& editor = eventListEditor();
    EventRecord* event = editor.current;
    // Nothing happens without a current event or on the chain's end marker.
    if (!event || isChainEnd(event)) return;
    ClickState& click = homeView().click;
    SequencerState& state = song();
    const uint8_t status = event->status();
    // Positions other than a signature's, and a note on's length, follow the click rule on the
    // sub-field under the pointer rather than plain steps.
    if (column == kEventPositionColumn && status != kStatusSignature) {
        if (isNoteOff(event)) return;
        // shownOffset(editor) is passed along with the tick, and the result is kept within 0 and
        // kLastTick.
        const int32_t t = stepPositionField(state, programValues().timebase, click, buttonCode, part, int32_t(event->tick()),
                                            int32_t(shownOffset(editor)), 0, int32_t(kLastTick));
        moveCurrentTo(window, t);
        return;
    }
    if (column == kEventInfoColumn && isNoteOn(event)) {
        NoteOffSearch off = findNoteOff(state, event);
        if (!off.found) return;
        // The length is the tick distance from the note on to its note off.
        const int32_t length = int32_t(off.position->tick() - event->tick());
        setLength(window, stepLengthField(state, programValues().timebase, click, buttonCode, part, length, event->tick()));
        return;
    }
    // Every other column moves by the count the click rule gives for the held buttons; zero means
    // no change.
    const int steps = clickSteps(click, buttonCode);
    if (steps == 0) return;
    switch (column) {
        case kEventPositionColumn:
            // A signature other than the first moves by whole bars.
            if (event != editedChain(state, editor)) moveCurrentTo(window, int32_t(event->tick()) + steps * barLength(signatureOf(*event)));
            return;
        // Stepping past 15 or below 0 is clamped by setColumnValue, not wrapped.
        case kEventChannelColumn: setColumnValue(window, column, (status & 0x0F) + steps); return;
        case kEventFirstDataColumn:
            if (status == kStatusTempo) setColumnValue(window, column, event->bytes[0] + steps);
            else if (status == kStatusSignature) setColumnValue(window, column, signatureOf(*event).numerator + steps);
            else setColumnValue(window, column, event->data1() + steps);
            return;
        case kEventSecondDataColumn:
            // The denominator moves one step in the direction of steps, whatever the size of
            // steps.
            if (status == kStatusSignature) setColumnValue(window, column, stepSongDenominator(signatureOf(*event).denominator, steps > 0 ? 1 : -1));
            else setColumnValue(window, column, event->data2() + steps);
            return;
        case kEventInfoColumn: setColumnValue(window, column, event->data1() + steps); return;
        default: return;
    }
}

void typeCurrentEvent(Window* window, int column, int32_t value) {
    EventListEditor& editor = eventListEditor();
    EventRecord* event = editor.current;
    if (!event || isChainEnd(event)) return;
    switch (column) {
        case kEventPositionColumn:
            // The first signature, the chain's head, keeps its place.
            if (event->status() == kStatusSignature && event == editedChain(song(), editor)) return;
            moveCurrentTo(window, value);
            return;
        // Channels are typed as 1 to 16 and stored as 0 to 15.
        case kEventChannelColumn: setColumnValue(window, column, value - 1); return;
        case kEventSecondDataColumn:
            if (event->status() == kStatusSignature) value = songDenominatorFromTyped(value);
            setColumnValue(window, column, value);
            return;
        case kEventInfoColumn:
            if (isNoteOn(event)) {
                // A note on ignores a typed length of zero or less.
                if (value > 0) setLength(window, value);
                return;
            }
            setColumnValue(window, column, value);
            return;
        default: setColumnValue(window, column, value); return;
    }
}
