#include "ui/main_window/key_assignment_panel.h"

#include "controller/keyboard_controller.h"
#include "stores/app_settings.h"
#include "stores/macro_store.h"
#include "ui/framework/translator.h"
#include "ui/macro_editor/macro_record_dlg.h"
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
                                        const AppSettings& settings, int32_t code,
                                        const QString& name) {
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
            CoordButton key;
            if (!image.GetButton(config.skcode, &key)) return std::nullopt;
            record.group = key.name.toStdString();
            record.items.push_back(Step(config.skcode, 0, 0));
            return record;
        }
        case AssignmentType::Media: {
            const FunKeyEntry* entry = At(settings.funKeys, config.media);
            if (entry == nullptr) return std::nullopt;
            record.group = entry->name;
            record.items.push_back(Step(static_cast<int32_t>(entry->code), 0, 0));
            return record;
        }
        case AssignmentType::Function: {
            const CombKeyEntry* entry = At(settings.combKeys, config.function);
            if (entry == nullptr || entry->keys.empty()) return std::nullopt;
            record.group = entry->name;
            // Releases are played on key up, presses on key down.
            for (const auto& [key, delay] : entry->keys)
                record.items.push_back(Step(key, 1, delay + 1));
            for (const auto& [key, delay] : entry->keys)
                record.items.push_back(Step(key, 0, delay));
            return record;
        }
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

KeyAssignmentPanel::KeyAssignmentPanel(Services services) : services_(std::move(services)) {}

KeyAssignmentPanel::~KeyAssignmentPanel() = default;

bool KeyAssignmentPanel::OnCoordButtonClick(int32_t id, const QString& name, bool up) {
    // The picture's own selection would check the key, which is the mark of
    // an assigned key: the press is taken here so that only records mark keys.
    if (!up) return true;
    KeyboardController& controller = services_.controller;
    if (macroEditor_ != nullptr || !controller.connected()) return false;
    pendingKeys_[static_cast<uint8_t>(id & 0xFF)] = name;
    {
        MacroRecordDlg dialog(GetMacroStore(), services_.keyboardImage, pendingKeys_,
                              &services_.owner);
        int result = 0;
        if (dialog.Create(services_.loader)) {
            macroEditor_ = &dialog;
            dialog.SetHookStateListener([&controller] { controller.PublishHookSnapshot(); });
            controller.PublishHookSnapshot();
            result = dialog.exec();
        }
        macroEditor_ = nullptr;
        // The hook stops handing events over before anything else happens.
        controller.PublishHookSnapshot();
        if (result == kMacroResultOk) {
            Assign(id, name);
        } else if (result == kMacroResultDelete) {
            Unassign(id);
        }
    }
    pendingKeys_.clear();
    controller.PublishHookSnapshot();
    return false;
}

void KeyAssignmentPanel::Assign(int32_t id, const QString& name) {
    MacroStore& macros = GetMacroStore();
    if (id != 0) {
        CoordButtonImage& image = services_.keyboardImage;
        // The mark follows the record: a choice that names nothing assigns
        // nothing, so the key does not look assigned either.
        if (auto record = BuildKeyRecord(macros, image, GetAppSettings(), id, name)) {
            image.SetButtonChecked(id, true);
            image.SetButtonText(id, AssignedKeyText(*record));
            image.update();
            services_.controller.AssignKey(*record);
        }
    }
    services_.controller.NoteMacroStoreSaved(macros.Save());
}

void KeyAssignmentPanel::Unassign(int32_t id) {
    CoordButtonImage& image = services_.keyboardImage;
    CoordButton key;
    if (image.GetButton(id, &key)) {
        image.SetButtonText(id, Tr(key.name));
        image.SetButtonChecked(id, false);
        image.update();
    }
    services_.controller.UnassignKey(id);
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

MacroEditorHookState KeyAssignmentPanel::EditorState() const {
    return macroEditor_ != nullptr ? macroEditor_->HookState() : MacroEditorHookState{};
}

void KeyAssignmentPanel::OnEditorEvent(uint32_t message, const KeyboardHookEvent& event) {
    // Events still on their way when the editor closed are dropped.
    if (macroEditor_ != nullptr) macroEditor_->OnHookEvent(message, event);
}

}  // namespace keydeck
