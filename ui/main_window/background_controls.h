#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>

#include "platform/keyboard_hook_platform.h"
#include "stores/preferences.h"

class QMenu;
class QWidget;

namespace keydeck {

class ILoginStart;
class SShellNotifyIcon;

// Menu command IDs of the controls below.
inline constexpr int kCommandShowWindow = 20;
inline constexpr int kCommandPauseAssignments = 21;
inline constexpr int kCommandStartAtLogin = 22;
inline constexpr int kCommandThisKeyboardOnly = 23;
inline constexpr int kCommandEveryKeyboard = 24;

// What keeps KeyDeck working in the background, as the "more" menu and the
// tray menu offer it: pausing the key assignments, starting at login, which
// keyboards are reassigned, and the tray icon that tells about them.
class BackgroundControls final : public QObject {
    Q_OBJECT
public:
    struct Services {
        QWidget& window;                        // shown by "Show KeyDeck"
        ILoginStart* loginStart;                // null: the item is off and disabled
        std::filesystem::path preferencesFile;  // empty: the choices are not kept
        std::uint16_t vendor = 0;               // the family keyboard's USB identity
        std::uint16_t product = 0;
        std::function<void(bool)> setPaused;
        std::function<void(const KeyboardScope&)> setScope;
        std::function<bool()> connected;
    };
    explicit BackgroundControls(Services services);

    // Reads the kept choices and hands the hook its keyboards.
    void Start();
    // Takes the tray icon: its menu gets the checks, its tip the state.
    void AttachTray(SShellNotifyIcon* tray);
    // True when `commandId` is one of these controls' (then handled).
    bool OnCommand(int commandId);
    // Marks the checkable items of `menu` (and its submenus) as things are now.
    void Decorate(QMenu& menu) const;
    // The keyboard came or went, or the language changed: the tip follows.
    void RefreshTray();
    // The window went to the tray: the first time ever, a notice says so.
    void OnHiddenToTray();

    bool paused() const { return paused_; }
    const Preferences& preferences() const { return preferences_; }

private:
    void SetPaused(bool paused);
    void SetStartAtLogin(bool enabled);
    void SetReassignScope(ReassignScope scope);
    void ApplyScope();
    void Save();

    Services services_;
    Preferences preferences_;
    bool paused_ = false;
    QPointer<SShellNotifyIcon> tray_;
};

}  // namespace keydeck
