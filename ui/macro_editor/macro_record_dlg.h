#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "input/hook_snapshot.h"
#include "platform/keyboard_hook_platform.h"
#include "stores/key_assignment_store.h"
#include "ui/framework/widget_events.h"
#include "ui/macro_editor/assignment_choice.h"
#include "ui/macro_editor/key_and_delay_adapter.h"
#include "ui/macro_editor/macro_group_adapter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;

namespace keydeck {

class CombinationEntryDlg;
class CoordButtonImage;
class LayoutBuilder;
class MacroStore;

// The dialog's results besides OK (1) and Cancel (2): "btnDelete"'s ID.
inline constexpr int kMacroResultOk = 1;
inline constexpr int kMacroResultCancel = 2;
inline constexpr int kMacroResultDelete = 0x1003B;

// The key assignment dialog ("LAYOUT:macro"): what one key is to do, and the
// macro library with its recorder. It works on the store directly; the opener
// reads the store's settings when it ends with OK.
class MacroRecordDlg final : public QDialog, public IOnMacroGroupClickedListener {
    Q_OBJECT
public:
    // The store, the picture and the keys outlive the dialog.
    MacroRecordDlg(MacroStore& store, const CoordButtonImage& keyboardImage,
                   const std::map<int32_t, QString>& targetKeys, QWidget* owner);
    ~MacroRecordDlg() override;

    // The key's present assignment, shown when the dialog opens (call before
    // Create): its page, macro or own steps, target, entry and repeat count.
    void ShowAssignment(const KeyRecord& record) { assigned_ = record; }
    // True when the choice the dialog shows is still the one it opened with on
    // the key's assignment: OK then leaves the assignment as it is.
    bool ChoiceUnchanged() const;

    // Loads the layout and opens; false when a widget it needs is missing.
    bool Create(const LayoutBuilder& layouts);
    // Called whenever what the hook must know of the dialog changed.
    void SetHookStateListener(std::function<void()> listener) {
        hookStateChanged_ = std::move(listener);
    }
    MacroEditorHookState HookState() const;

    // A key event the hook handed over (UI thread); true when the dialog took it.
    bool OnHookEvent(uint32_t message, const KeyboardHookEvent& event);

    void OnMacroGroupClicked(int32_t row, QString name) override;

    // The selected macro to a file of its own / a file's macro appended to the
    // library. False (with a message to the user) when nothing was done.
    bool ExportGroup(const QString& path);
    bool ImportGroup(const QString& path);

    // When a macro assignment plays ("cmb_macro_play"); SetPlayMode before Create.
    void SetPlayMode(PlayMode mode) { initialPlay_ = mode; }
    // The profiles a "switch profile" key may name; SetProfiles before Create.
    void SetProfiles(std::vector<std::string> names) { profiles_ = std::move(names); }
    // The chosen profile's name, "next", or empty when none is chosen.
    std::string ProfileChoice() const;
    PlayMode PlayModeChoice() const;

    MacroGroupAdapter& groupAdapter() { return groups_; }
    KeyAndDelayAdapter& stepAdapter() { return steps_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What OK would assign, as the widgets show it.
    struct ShownChoice {
        int page = 0;
        int32_t group = -1;
        int32_t repeat = 0;
        int32_t skcode = 0;
        int media = -1;
        int function = -1;
        std::vector<MacroStep> steps;  // of the macro selected
        std::string profile;           // the profile a switch key goes to
        friend bool operator==(const ShownChoice&, const ShownChoice&) = default;
    };
    ShownChoice CurrentChoice() const;
    // Takes the assignment's choice into the store's settings; false when there
    // is none to show. `ownSteps` is set when the record's copy is to be shown.
    bool TakeAssignment(bool* ownSteps);
    void ShowAssignmentNote();
    void SetUpNumberFields();
    void FillProfileList();
    void ShowSingleKeyChoice();
    void OnSingleKeyChosen(int row);
    void UpdateOwnEntryButtons();
    void OnAddProgram();
    void OnRemoveProgram();
    void OnAddCombination();
    void OnRemoveCombination();
    bool ConfirmGroupDelete(int32_t row);

    bool LookUpWidgets();
    // Fills the dialog from the stores, as it opens.
    void ShowStoredSettings();
    void OnEvent(const WidgetEvent& event);
    void OnClick(const WidgetEvent& event);
    void OnRecordBoxClicked();
    void OnDelayModeChanged(int32_t mode);
    void OnTextChanged(const WidgetEvent& event);
    void OnPageChanged(int page);
    void OnGroupAdd();
    void OnGroupDel();
    void OnStepButton(const QString& name);
    QString AskGroupFile(bool save);
    void RecordStep(uint32_t message, const KeyboardHookEvent& event);
    void CaptureSingleKey(const KeyboardHookEvent& event);

    int32_t SelectedGroupRow() const;
    void SelectGroupRow(int32_t row);  // no selection event
    int32_t SelectedStepRow() const;
    void SelectStepRow(int32_t row);
    void RefreshGroups();
    void ShowDelay();
    void NotifyHookState();

    MacroStore& store_;
    const CoordButtonImage& keyboardImage_;
    const std::map<int32_t, QString>& targetKeys_;
    MacroGroupAdapter groups_;
    KeyAndDelayAdapter steps_;
    std::function<void()> hookStateChanged_;
    // The previous recorded event's own time stamp; none since the dialog opened.
    std::optional<uint32_t> previousEventTime_;
    bool selectingGroup_ = false;  // the dialog, not the user, moves the selection
    std::optional<KeyRecord> assigned_;
    std::optional<ShownChoice> openedChoice_;
    AssignmentChoice assignmentChoice_;           // valid once TakeAssignment found one
    CombinationEntryDlg* combination_ = nullptr;  // while one is asked for

    QWidget* root_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QListView* groupList_ = nullptr;
    QTreeView* stepList_ = nullptr;
    QCheckBox* recordBox_ = nullptr;
    std::array<QRadioButton*, 3> delayModes_{};
    QLineEdit* delayEdit_ = nullptr;
    QLineEdit* repeatEdit_ = nullptr;
    QCheckBox* singleRecordBox_ = nullptr;
    QLabel* singleKey_ = nullptr;
    QComboBox* mediaKeys_ = nullptr;
    QComboBox* functionKeys_ = nullptr;
    QComboBox* profileList_ = nullptr;  // "cmb_profiles"
    std::vector<std::string> profiles_;
    QLabel* recordingKeys_ = nullptr;
    QComboBox* playModes_ = nullptr;
    PlayMode initialPlay_ = PlayMode::Release;
    QLabel* assignmentNote_ = nullptr;
    QComboBox* singleKeys_ = nullptr;
    QLabel* inputRefused_ = nullptr;
    QPushButton* removeProgram_ = nullptr;
    QPushButton* removeCombination_ = nullptr;
};

}  // namespace keydeck
