/*
 * Keeps the program's single Transport and the window it is bound to, and refreshes the
 * transport's options, tempo, view flags, history and song from the program values each time it is
 * handed out. bindTransport must run first: it resets the transport and plugs in the wait, message
 * and question callbacks, which all show over the bound window. A song-position move is stored at
 * once while the engine is stopped and queued as a pending locate while it runs.
 */
#include "editors/home/program_transport.h"

#include <chrono>
#include <thread>

#include "platform/ui/message_box.h"
#include "program/program_values.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"
#include "transport/transport_control.h"

namespace {

Transport transport;
Window* boundWindow = nullptr;

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void show(const char* text, MessageIcon icon) {
    // Maps the icon to its message-box flag; an icon not listed here shows as information.
    unsigned flags = icon == MessageIcon::error         ? kMbIconError
                     : icon == MessageIcon::exclamation ? kMbIconExclamation
                     : icon == MessageIcon::question    ? kMbIconQuestion
                                                        : kMbIconInformation;
    messageBox(boundWindow, text, kProgramTitle, kMbOk | flags);
}

Answer ask(const char* text, bool withCancel) {
    int answer = messageBox(boundWindow, text, kProgramTitle,
                            (withCancel ? kMbYesNoCancel : kMbYesNo) | kMbIconQuestion);
    // Any reply other than yes or no counts as cancel.
    return answer == kIdYes ? Answer::yes : answer == kIdNo ? Answer::no : Answer::cancel;
}

// The transport reads the program's options and tempo as they are now.
Transport& current() {
    transport.twoBarCountIn = programValues().preferences.twoBarCountIn;
    transport.resetOnStop = programValues().preferences.resetOnStop;
    transport.chaseEvents = programValues().preferences.chaseEvents;
    transport.fixedTempoHundredths = programValues().timebase.tempoHundredths;
    transport.homeView = programValues().view == View::home;
    transport.mixerOpen = programValues().view == View::mixer;
    transport.quantize = quantizeSettings(programValues());
    transport.history = &programValues().history;
    transport.song = &programValues().values;
    return transport;
}

}  // namespace

void bindTransport(SequencerState* state, Window* window) {
    boundWindow = window;
    // Starting from a fresh Transport drops every option and pending locate left from an earlier
    // binding.
    transport = Transport{};
    transport.state = state;
    transport.wait = sleepMs;
    transport.show = show;
    transport.ask = ask;
}

uint32_t headingSongPosition() { return headingPosition(current()); }

void moveSongPosition(uint32_t position) {
    SequencerState& state = *programValues().state;
    if (!engineRunning(state)) {
        state.position.store(position);
        return;
    }
    transport.pendingPosition = position;
    transport.locatePending = true;
}

Transport& programTransport() { return current(); }

void locateFromEngine(uint32_t tick) { locate(current(), tick); }

// current() overwrites transport.resetOnStop from the preferences on every use, so a value the
// transport changed itself is lost unless it is copied back here first.
void keepTransportOptions() { programValues().preferences.resetOnStop = transport.resetOnStop; }

void stopForClose() { stopTransport(current(), 1); }
