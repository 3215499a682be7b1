#pragma once
#include <span>

#include "functions/track_function/apply_call.h"
#include "resources/command_ids.h"

struct Window;

// The menus of the bar a track function's items sit in, by their place on the bar.
enum class FunctionMenu { functions = 1, extra = 2 };

// Which open editor greys an item (closing the editor gives it back).
enum class EditorGreying {
    none,              // no editor: the measures change the conductor chains too
    always,            // every editor
    conductor,         // the tempo and signature editors: no meaning on their chains
    conductorOrMixer,  // those, and any editor opened in place of the mixer
};

inline bool greyedInEditor(EditorGreying greying, bool conductor, bool mixerWasOpen) {
    switch (greying) {
        case EditorGreying::none: return false;
        case EditorGreying::always: return true;
        case EditorGreying::conductor: return conductor;
        case EditorGreying::conductorOrMixer: return conductor || mixerWasOpen;
    }
    return false;
}

// The conductor editor open when a command comes: the measures change its chain.
enum class ConductorEditor { none, tempo, signature };

// One menu item of a track function and the key that gives its command.
struct FunctionItem {
    CommandId id;
    const char* text;       // the menu text, then "\t" and the key: "Shift+V", "D"
    FunctionMenu menu;
    const char* subMenu;    // the sub-menu it sits in, or nullptr
    bool separatorBefore;   // above the item, or above its sub-menu for the sub-menu's first item
    EditorGreying greying;
};

// A track function's window part: the dialog or command behind its items.
struct FunctionCommand {
    std::span<const FunctionItem> items;
    void (*run)(Window* window, int id, ConductorEditor editor);
};

// The list of track functions. Each names its items (menus, keys, greying), its run (the
// dialogs) and its `apply` verbs. A reader takes only the parts it uses: the command-line tool
// and the editors' greying link no dialog.
template <typename... Function>
struct FunctionList {
    template <typename F>
    static constexpr FunctionCommand commandOf() {
        if constexpr (requires { &F::run; }) return {F::items, &F::run};
        else return {F::items, nullptr};
    }
    static constexpr std::span<const FunctionItem> items[] = {std::span<const FunctionItem>(Function::items)...};
    static constexpr FunctionCommand commands[] = {commandOf<Function>()...};
    static constexpr std::span<const ApplyVerb> verbs[] = {std::span<const ApplyVerb>(Function::verbs)...};
};
