#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "controller/controller_observer.h"
#include "input/hook_snapshot.h"
#include "platform/keyboard_hook_platform.h"
#include "stores/key_assignment_store.h"
#include "stores/own_key_store.h"

class QWidget;

namespace keydeck {

class CoordButtonImage;
class KeyboardController;
class LayoutBuilder;
class MacroRecordDlg;
class MacroStore;
struct MacroConfig;

// The record the editor's choice in `store.config` makes for the key `code`
// named `name`; none when the choice names nothing that exists.
// `offered` holds the media entries and combinations the editor's rows index.
std::optional<KeyRecord> BuildKeyRecord(const MacroStore& store, const CoordButtonImage& image,
                                        const OfferedKeys& offered, int32_t code,
                                        const QString& name, const std::string& profile = {});

// The tooltip of an assigned key: its name, then " : " and the translated
// group when there is one.
QString AssignedKeyText(const KeyRecord& record);
// What a key is assigned to, as screen readers say it: "macro Greeting".
QString SpokenAssignment(const KeyRecord& record);

// Reassigning a key from the keyboard picture: the click opens the macro
// editor for it, and its result becomes the key's record.
class KeyAssignmentPanel final : public IControllerObserver {
public:
    struct Services {
        const LayoutBuilder& layouts;
        QWidget& owner;  // the main window
        CoordButtonImage& keyboardImage;
        KeyboardController& controller;
    };

    explicit KeyAssignmentPanel(Services services);
    ~KeyAssignmentPanel() override;

    // The picture's click listener. Presses are taken (true), so that the
    // picture's selection never marks a key that has no record.
    bool OnCoordButtonClick(int32_t id, const QString& name, bool up);
    // Opens the dialog for the key `id` named `name`, as a click on it does;
    // false when it cannot open (no keyboard, a dialog already open).
    bool OpenEditor(int32_t id, const QString& name);
    // The list of every assignment, each row opening its key's dialog.
    void ShowAssignments();
    // What the hook must know of the editor; closed when there is none.
    MacroEditorHookState EditorState() const;
    // A key event the hook gave the editor, on the UI thread.
    void OnEditorEvent(uint32_t message, const KeyboardHookEvent& event);

    MacroRecordDlg* macroEditor() const { return macroEditor_; }

    // Assigned keys checked, with their tooltips; every other key as drawn.
    void RefreshKeyMarks();
    void ClearKeyMarks();
    void OnKeyAssignmentsChanged() override {
        ClearKeyMarks();
        RefreshKeyMarks();
    }

private:
    void Assign(int32_t id, const QString& name, PlayMode play, bool keepRecord,
                const std::string& profile);
    void Unassign(int32_t id);

    Services services_;
    std::map<int32_t, QString> pendingKeys_;  // the key the open editor is for
    MacroRecordDlg* macroEditor_ = nullptr;   // while the editor runs
};

}  // namespace keydeck
