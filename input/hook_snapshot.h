#pragma once

#include <cstdint>
#include <vector>

#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/own_key_store.h"

namespace keydeck {

// What the open macro editor needs from the hook, as the UI thread last saw it.
struct MacroEditorHookState {
    bool open = false;                                 // a macro editor dialog exists
    bool storeRecording = false;                       // the macro store's recording value
    AssignmentType storeType = AssignmentType::Macro;  // the macro store's type
    int page = 0;                                      // the page the dialog shows (0..3)
    bool recordBoxChecked = false;                     // "chk_macro_record" checked
    bool capturingKeys = false;  // a combination of the user's own is being pressed

    friend bool operator==(const MacroEditorHookState&, const MacroEditorHookState&) = default;
};

// Everything one key decision reads. Immutable once published.
struct HookSnapshot {
    std::vector<KeyRecord> records;  // the key assignments, in store order
    std::vector<FunKeyEntry> funKeys;
    bool connected = false;  // whether the keyboard was open when the window last looked
    MacroEditorHookState editor;
};

HookSnapshot MakeHookSnapshot(const KeyAssignmentStore& records, const AppSettings& settings,
                              bool connected, MacroEditorHookState editor);
// The same with the user's own programs, after those of the settings file.
HookSnapshot MakeHookSnapshot(const KeyAssignmentStore& records, const AppSettings& settings,
                              const OwnKeyStore& own, bool connected, MacroEditorHookState editor);

}  // namespace keydeck
