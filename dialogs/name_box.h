#pragma once
#include <cstdint>
#include <optional>

#include "platform/ui/dialog.h"
#include "platform/ui/geometry.h"
#include "song/song_structure.h"

struct Window;

// The name box: one row for a track, pattern or arrangement entry name, opened over the row
// the name was clicked on (client pixels of the owner).
struct NameBoxRequest {
    Window* owner;
    Rect row;
    const char* name;  // as stored: ten characters, blank padded
    int zoomLevel;
};

// After OK the typed text padded with blanks to exactly ten characters; nothing after
// Cancel or when the box cannot be opened.
std::optional<StoredName> openNameBox(const NameBoxRequest& request);
intptr_t EDITTEXTDLGPROC(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t lParam);
