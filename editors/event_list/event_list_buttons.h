#pragma once

struct Window;

// A refusal of the editor, with the error icon.
void showRefusal(Window* window, const char* text);

// The editing buttons of the list modes; each does nothing while the list follows the song.
void deleteCurrentEvent(Window* window);
void insertNote(Window* window);
// "Insert Other", "Insert Tempo" or "Insert Sign", by the editor's kind.
void insertOther(Window* window);
void changeCurrentEvent(Window* window);
// "Cue": the song position to the current event, the transport stopped.
void cueCurrentEvent();
// "Qua" (quantize true) and "Deq" on the current note.
void quantizeCurrentNote(Window* window, bool quantize);
