#include "ui/main_window/key_assignment_panel.h"

#include "controller/keyboard_controller.h"
#include "stores/app_settings.h"
#include "stores/macro_store.h"
#include "ui/framework/message_box.h"
#include "ui/framework/translator.h"
#include "ui/macro_editor/assignment_choice.h"
#include "ui/macro_editor/key_display_name.h"
#include "ui/macro_editor/macro_record_dlg.h"
#include "ui/main_window/assignments_view.h"
#include "ui/widgets/coord_button_image.h"

namespace keydeck {

namespace {

template <class List>
const typename List::value_type* At(const List& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

MacroStep Step(int32_t code, int32_t state, int32_t delay) {
    return MacroStep{code, state, delay, {}};
}

}  // namespace

std::optional<KeyRecord> BuildKeyRecord(const MacroStore& store, const CoordButtonImage& image,
                                        const OfferedKeys& offered, int32_t code,
                                        const QString& name, const std::string& profile) {
    const MacroConfig& config = store.config;
    KeyRecord record;
    record.code = code;
    record.type = config.type;
    record.name = name.toStdString();
    switch (config.type) {
        case AssignmentType::Macro: {
            const MacroGroup* group = config.group >= 0 ? store.GetGroup(config.group) : nullptr;
            if (group == nullptr) return std::nullopt;
            record.group = group->name;
            record.items = group->steps;
            record.repeat = config.repeat;
            return record;
        }
        case AssignmentType::Key: {
            // A key from the list may be one the picture lacks.
            const QString target = KeyDisplayName(image, config.skcode);
            if (target.isEmpty()) return std::nullopt;
            record.group = target.toStdString();
            record.items.push_back(Step(config.skcode, 0, 0));
            return record;
        }
        case AssignmentType::Media: {
            const FunKeyEntry* entry = At(offered.funKeys, config.media);
            if (entry == nullptr) return std::nullopt;
            record.group = entry->name;
            record.items.push_back(Step(static_cast<int32_t>(entry->code), 0, 0));
            return record;
        }
        case AssignmentType::Function: {
            const CombKeyEntry* entry = At(offered.combKeys, config.function);
            if (entry == nullptr || entry->keys.empty()) return std::nullopt;
            record.group = entry->name;
            record.items = CombinationSteps(*entry);
            return record;
        }
        case AssignmentType::SwitchProfile:
            // A profile's name or "next"; nothing to play.
            if (profile.empty()) return std::nullopt;
            record.group = profile;
            return record;
    }
    return std::nullopt;
}

QString AssignedKeyText(const KeyRecord& record) {
    QString text = QString::fromStdString(record.name);
    if (!record.group.empty()) {
        text += QStringLiteral(" : ") + Tr(QString::fromStdString(record.group));
    }
    return text;
}

QString SpokenAssignment(const KeyRecord& record) {
    QString group = Tr(QString::fromStdString(record.group));
    switch (record.type) {
        case AssignmentType::Macro:
            return Tr(QStringLiteral("macro %1")).arg(group);
        case AssignmentType::Key:
            return Tr(QStringLiteral("key %1")).arg(group);
        case AssignmentType::Media:
            return Tr(QStringLiteral("media %1")).arg(group);
        case AssignmentType::Function:
            return Tr(QStringLiteral("combination %1")).arg(group);
        case AssignmentType::SwitchProfile:
            return Tr(QStringLiteral("switch profile %1")).arg(group);
    }
    return group;
}

KeyAssignmentPanel::KeyAssignmentPanel(Services services) : services_(services) {
    services_.keyboardImage.SetAssignmentDescriber([](int32_t id) {
        const KeyRecord* record = GetKeyAssignmentStore().FindByCode(id);
        return record != nullptr ? SpokenAssignment(*record) : QString();
    });
}

KeyAssignmentPanel::~KeyAssignmentPanel() = default;

bool KeyAssignmentPanel::OnCoordButtonClick(int32_t id, const QString& name, bool up) {
    // The picture's own selection would check the key, which is the mark of
    // an assigned key: the press is taken here so that only records mark keys.
    if (!up) return true;
    OpenEditor(id, name);
    return false;
}

bool KeyAssignmentPanel::OpenEditor(int32_t id, const QString& name) {
    KeyboardController& controller = services_.controller;
    if (macroEditor_ != nullptr || !controller.connected()) return false;
    pendingKeys_[id] = name;
    {
        MacroRecordDlg dialog(GetMacroStore(), services_.keyboardImage, pendingKeys_,
                              &services_.owner);
        // The dialog opens on what the key does now. A copy: a profile switch
        // while the dialog is open replaces the store's records.
        std::optional<KeyRecord> assigned;
        if (const KeyRecord* record = GetKeyAssignmentStore().FindByCode(id)) assigned = *record;
        const std::string profile = controller.activeProfile();
        if (assigned) {
            dialog.ShowAssignment(*assigned);
            dialog.SetPlayMode(assigned->play);
        }
        dialog.SetProfiles(controller.Profiles());
        int result = 0;
        if (dialog.Create(services_.layouts)) {
            macroEditor_ = &dialog;
            dialog.SetHookStateListener([&controller] { controller.PublishHookSnapshot(); });
            controller.PublishHookSnapshot();
            result = dialog.exec();
        }
        macroEditor_ = nullptr;
        // The hook stops handing events over before anything else happens.
        controller.PublishHookSnapshot();
        if ((result == kMacroResultOk || result == kMacroResultDelete) &&
            controller.activeProfile() != profile) {
            // The key belongs to the profile the dialog was opened for; the
            // one now active is not what the user was looking at.
            ShowWarning(&services_.owner,
                        Tr(QStringLiteral("The profile changed to “%1” while the key was being "
                                          "assigned, so the key was left as it is in “%2”."))
                            .arg(QString::fromStdString(controller.activeProfile()),
                                 QString::fromStdString(profile)));
            // A macro recorded in the dialog is kept all the same.
            controller.NoteMacroStoreSaved(GetMacroStore().Save());
        } else if (result == kMacroResultOk) {
            const bool unchanged =
                assigned && dialog.ChoiceUnchanged() && dialog.PlayModeChoice() == assigned->play;
            Assign(id, name, dialog.PlayModeChoice(), unchanged, dialog.ProfileChoice());
        } else if (result == kMacroResultDelete) {
            Unassign(id);
        }
    }
    pendingKeys_.clear();
    controller.PublishHookSnapshot();
    return true;
}

void KeyAssignmentPanel::Assign(int32_t id, const QString& name, PlayMode play, bool keepRecord,
                                const std::string& profile) {
    MacroStore& macros = GetMacroStore();
    // An unchanged dialog leaves the key as it was: its record may hold a copy
    // the library no longer has.
    if (id != 0 && !keepRecord) {
        CoordButtonImage& image = services_.keyboardImage;
        // The mark follows the record: a choice that names nothing assigns
        // nothing, so the key does not look assigned either.
        const OfferedKeys offered = MakeOfferedKeys(GetAppSettings(), GetOwnKeyStore());
        if (auto record = BuildKeyRecord(macros, image, offered, id, name, profile)) {
            if (record->type == AssignmentType::Macro) record->play = play;
            // Recorded first: screen readers read the key's new assignment
            // from the store as the picture announces the change.
            const KeyRecord* before = GetKeyAssignmentStore().FindByCode(id);
            const bool changed = before == nullptr || !(*before == *record);
            if (changed) services_.controller.AssignKey(*record);
            image.SetButtonChecked(id, true);
            image.SetButtonText(id, AssignedKeyText(*record));
            image.update();
        }
    }
    services_.controller.NoteMacroStoreSaved(macros.Save());
}

void KeyAssignmentPanel::Unassign(int32_t id) {
    // Removed first, as an assignment is recorded first.
    services_.controller.UnassignKey(id);
    CoordButtonImage& image = services_.keyboardImage;
    CoordButton key;
    if (image.GetButton(id, &key)) {
        image.SetButtonText(id, Tr(key.name));
        image.SetButtonChecked(id, false);
        image.update();
    }
}

void KeyAssignmentPanel::RefreshKeyMarks() {
    CoordButtonImage& image = services_.keyboardImage;
    for (const KeyRecord& record : GetKeyAssignmentStore().records()) {
        image.SetButtonChecked(record.code, true);
        image.SetButtonText(record.code, AssignedKeyText(record));
    }
    image.update();
}

void KeyAssignmentPanel::ClearKeyMarks() {
    services_.keyboardImage.SetButtonChecked(kAllButtons, false);
    services_.keyboardImage.update();
}

void KeyAssignmentPanel::ShowAssignments() {
    if (macroEditor_ != nullptr) return;
    AssignmentsView view(
        GetKeyAssignmentStore(),
        [this](int32_t code, const QString& name) { return OpenEditor(code, name); },
        &services_.owner);
    view.exec();
}

MacroEditorHookState KeyAssignmentPanel::EditorState() const {
    return macroEditor_ != nullptr ? macroEditor_->HookState() : MacroEditorHookState{};
}

void KeyAssignmentPanel::OnEditorEvent(uint32_t message, const KeyboardHookEvent& event) {
    // Events still on their way when the editor closed are dropped.
    if (macroEditor_ != nullptr) macroEditor_->OnHookEvent(message, event);
}

}  // namespace keydeck
