#include "platform/ui/message_box.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

// Kept apart from the rest of the engine control: tavelo-cli links that without a window.
bool refusedWhileRecording(Window* window, const SequencerState& state, unsigned icon) {
    if (!state.recording.load()) return false;
    messageBox(window, kCantWhileRecordingMessage, kProgramTitle, kMbOk | icon);
    return true;
}
