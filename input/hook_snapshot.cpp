#include "input/hook_snapshot.h"

#include <utility>

namespace keydeck {

HookSnapshot MakeHookSnapshot(const KeyAssignmentStore& records, const AppSettings& settings,
                              bool connected, MacroEditorHookState editor) {
    HookSnapshot snapshot;
    snapshot.records = records.records();
    snapshot.funKeys = settings.funKeys;
    snapshot.connected = connected;
    snapshot.editor = editor;
    return snapshot;
}

}  // namespace keydeck
