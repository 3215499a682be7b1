#include "driver/state/engine_fields.h"
#include "platform/ui/message_box.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

// Kept apart from the rest of the engine control: tavelo-cli links that without a window.
bool refusedWhileRecording(Window* window, const SequencerState& state, unsigned icon) {
    if (!readShared(state.recording)) return false;
    messageBox(window, kCantWhileRecordingMessage, kProgramTitle, kMbOk | icon);
    return true;
}
