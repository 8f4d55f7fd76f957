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

HookSnapshot MakeHookSnapshot(const KeyAssignmentStore& records, const AppSettings& settings,
                              const OwnKeyStore& own, bool connected, MacroEditorHookState editor) {
    HookSnapshot snapshot = MakeHookSnapshot(records, settings, connected, editor);
    snapshot.funKeys.insert(snapshot.funKeys.end(), own.programs().begin(), own.programs().end());
    return snapshot;
}

}  // namespace keydeck
