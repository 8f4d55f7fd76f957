#include "ui/main_window/background_controls.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QWidget>

#include "platform/login_start.h"
#include "ui/framework/message_box.h"
#include "ui/framework/translator.h"
#include "ui/widgets/shell_notify_icon.h"

Q_LOGGING_CATEGORY(lcBackground, "keydeck.background")

namespace keydeck {

BackgroundControls::BackgroundControls(Services services) : services_(std::move(services)) {}

void BackgroundControls::Start() {
    preferences_ = LoadPreferences(services_.preferencesFile);
    ApplyScope();
    RefreshTray();
}

void BackgroundControls::AttachTray(SShellNotifyIcon* tray) {
    tray_ = tray;
    if (tray_ == nullptr) return;
    if (QMenu* menu = tray_->Menu()) {
        // The tray's menu has no parent window to take the theme from.
        menu->setStyleSheet(services_.window.styleSheet());
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { Decorate(*menu); });
        Decorate(*menu);
    }
    RefreshTray();
}

bool BackgroundControls::OnCommand(int commandId) {
    switch (commandId) {
        case kCommandShowWindow: {
            QWidget& window = services_.window;
            if (window.isMinimized()) window.showNormal();
            window.show();
            window.raise();
            window.activateWindow();
            return true;
        }
        case kCommandPauseAssignments:
            SetPaused(!paused_);
            return true;
        case kCommandStartAtLogin:
            if (services_.loginStart != nullptr) {
                SetStartAtLogin(!services_.loginStart->IsEnabled());
            }
            return true;
        case kCommandThisKeyboardOnly:
            SetReassignScope(ReassignScope::kThisKeyboardOnly);
            return true;
        case kCommandEveryKeyboard:
            SetReassignScope(ReassignScope::kEveryKeyboard);
            return true;
        default:
            return false;
    }
}

void BackgroundControls::Decorate(QMenu& menu) const {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            Decorate(*action->menu());
            continue;
        }
        bool checked = false;
        switch (action->data().toInt()) {
            case kCommandPauseAssignments:
                checked = paused_;
                break;
            case kCommandStartAtLogin:
                checked = services_.loginStart != nullptr && services_.loginStart->IsEnabled();
                action->setEnabled(services_.loginStart != nullptr);
                break;
            case kCommandThisKeyboardOnly:
                checked = preferences_.reassignOn == ReassignScope::kThisKeyboardOnly;
                break;
            case kCommandEveryKeyboard:
                checked = preferences_.reassignOn == ReassignScope::kEveryKeyboard;
                break;
            default:
                continue;
        }
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void BackgroundControls::RefreshTray() {
    if (tray_ == nullptr) return;
    const bool connected = services_.connected && services_.connected();
    QString status =
        connected ? QStringLiteral("Keyboard connected") : QStringLiteral("No keyboard connected");
    if (paused_) status = QStringLiteral("Key assignments paused");
    tray_->SetStatus(status);
    tray_->SetPausedLook(paused_);
}

void BackgroundControls::OnHiddenToTray() {
    if (preferences_.trayNoticeShown || tray_ == nullptr) return;
    tray_->ShowNotice(
        QStringLiteral("KeyDeck"),
        Tr(QStringLiteral("KeyDeck keeps running in the notification area, and the key "
                          "assignments keep working. Click its icon to open the window again.")));
    preferences_.trayNoticeShown = true;
    Save();
}

void BackgroundControls::SetPaused(bool paused) {
    paused_ = paused;
    if (services_.setPaused) services_.setPaused(paused);
    qCInfo(lcBackground, "key assignments %s", paused ? "paused" : "resumed");
    RefreshTray();
}

void BackgroundControls::SetStartAtLogin(bool enabled) {
    if (services_.loginStart->SetEnabled(enabled)) return;
    ShowWarning(&services_.window,
                Tr(enabled ? QStringLiteral("KeyDeck could not turn on the start at login.")
                           : QStringLiteral("KeyDeck could not turn off the start at login.")));
}

void BackgroundControls::SetReassignScope(ReassignScope scope) {
    if (preferences_.reassignOn == scope) return;
    preferences_.reassignOn = scope;
    ApplyScope();
    Save();
}

void BackgroundControls::ApplyScope() {
    if (!services_.setScope) return;
    KeyboardScope scope;
    scope.familyOnly = preferences_.reassignOn == ReassignScope::kThisKeyboardOnly;
    scope.vendor = services_.vendor;
    scope.product = services_.product;
    services_.setScope(scope);
}

void BackgroundControls::Save() {
    if (services_.preferencesFile.empty()) return;
    // The controller keeps the active profile in the same file.
    preferences_.activeProfile = LoadPreferences(services_.preferencesFile).activeProfile;
    if (!SavePreferences(services_.preferencesFile, preferences_)) {
        qCWarning(lcBackground, "cannot save %s", services_.preferencesFile.string().c_str());
    }
}

}  // namespace keydeck
