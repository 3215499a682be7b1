#pragma once

struct Window;

// The conductor editor the measures dialog is opened from, if any: its own track is always
// changed, the MIDI tracks never.
enum class MeasuresEditor { none, tempo, signature };

// "&Insert Measures..." and "&Delete Measures...".
void measuresCommand(Window* window, bool remove, MeasuresEditor editor = MeasuresEditor::none);
