#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "controller/keyboard_controller.h"
#include "controller/profile_automation.h"
#include "input/key_finder.h"
#include "ui/framework/command_target.h"
#include "ui/framework/layout_builder.h"
#include "ui/framework/translator.h"
#include "ui/framework/ui_context.h"
#include "ui/framework/widget_events.h"
#include "ui/main_window/background_controls.h"
#include "ui/main_window/device_panel.h"
#include "ui/main_window/key_assignment_panel.h"
#include "ui/main_window/lighting_panel.h"
#include "ui/main_window/profile_panel.h"
#include "ui/widgets/coord_button_image.h"

class QMenu;

namespace keydeck {

class ILoginStart;

// Menu command IDs the main window handles.
inline constexpr int kCommandCheckFirmware = 1;
inline constexpr int kCommandClose = 6;
// The list of every key assignment.
inline constexpr int kCommandAssignments = 7;
// The tray menu's panic entry: every macro stops and every key comes up.
inline constexpr int kCommandStopMacros = 8;
inline constexpr int kCommandAbout = 9;
// The message loop's result when the main window closes.
inline constexpr int kQuitCode = 1;

// What the main window uses of the machine: the real program, the demo and
// the tests hand in their own.
struct MainDlgPlatform {
    IHidPlatform& hid;
    IDispatcher& dispatcher;  // the UI thread's
    IKeyInjector& injector;
    IProgramLauncher& launcher;
    IWorkstation& workstation;
    IMonotonicClock& clock;              // the pacing clock
    SleepFunction taskSleep = SleepFor;  // the worker's sleeps
    // Whether the desktop has a notification area to bring a hidden window back.
    std::function<bool()> trayAvailable;
    // Where the device backends note the accesses the system withheld.
    AccessRefusals& refusals = GetAccessRefusals();
    // Start at login; null leaves the menu item disabled.
    ILoginStart* loginStart = nullptr;
    // KeyDeck's own choices beside the stores; empty keeps them for this run only.
    std::filesystem::path preferencesFile{};
    // The profiles beside the stores; empty: "Default" alone.
    ProfileLibrary profiles{};
    // The hook module's controls (the tests hand in their own).
    std::function<void(bool)> setHookPaused{};
    std::function<void(const KeyboardScope&)> setHookScope{};
    // The watcher of the window in front; none when empty.
    std::function<ForegroundWatching()> watchForeground{};
    // The per-application rules' file; empty keeps them for this run only.
    std::filesystem::path rulesFile{};
};

// The program's only top-level window, built from "LAYOUT:XML_MAINWND": a
// view of the keyboard controller it owns. It shows the controller's state,
// hands it the user's changes and says what the controller reports.
class CMainDlg final : public QWidget,
                       public ICommandTarget,
                       public ICoordButtonClickListener,
                       private IControllerObserver {
    Q_OBJECT
public:
    CMainDlg(const LayoutBuilder& layouts, UiContext& context, TranslatorManager& translators,
             QString instanceName, MainDlgPlatform platform);
    ~CMainDlg() override;

    // Loads the layout into the window; false when it does not load.
    bool Create();
    // The window's initialisation, before it is first shown.
    void Initialise();
    void CentreOnScreen();
    // Brings the window back from hidden or minimised and raises it.
    void RestoreAndRaise();

    void OnCommand(int commandId) override;
    bool OnCoordButtonClick(int32_t id, QString name, bool up, uint32_t flags,
                            QPoint point) override;
    bool SetLanguage(bool chinese);
    // Opens the "more" menu under its button; returns the menu (tests).
    QMenu* ShowMoreMenu();
    QWidget* Root() const { return root_; }

    KeyboardController& controller() { return controller_; }
    const HidDevice& device() const { return controller_.device(); }
    int32_t firmwareVersion() const { return controller_.firmwareVersion(); }
    bool restoring() const { return controller_.restoring(); }
    BackgroundControls* background() const { return background_.get(); }
    ProfilePanel* profilePanel() const { return profilePanel_.get(); }
    ProfileAutomation* automation() const { return automation_.get(); }
    // True once the window was closed for good (the program then ends).
    bool destroyed() const { return destroyed_; }

    // The property name that marks the running instance's window.
    static constexpr const char* kInstanceProperty = "keydeckInstance";

signals:
    // The window was closed for good; the program ends.
    void windowDestroyed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEvent(const WidgetEvent& event);
    void LookUpWidgets();
    void StartBackgroundControls();
    void Minimise();
    void ShowAbout();
    // "Press a key to select it" on the picture while it has the focus.
    void WatchPictureFocus();
    void OnTypedKey(uint32_t message, const KeyboardHookEvent& event);

    // The window and its panels, as the controller's observers.
    std::vector<IControllerObserver*> Views();
    void OnConnectionChanged() override;
    void OnKeyboardLost() override;

    const LayoutBuilder layouts_;  // a copy: the dialogs are built after the caller's is gone
    UiContext& context_;
    TranslatorManager& translators_;
    QString instanceName_;
    std::function<bool()> trayAvailable_;
    // Kept for the background controls, made once the widgets exist.
    ILoginStart* loginStart_ = nullptr;
    std::filesystem::path preferencesFile_;
    KeyboardController controller_;
    std::function<ForegroundWatching()> watchForeground_;
    std::filesystem::path rulesFile_;
    KeyPicker keyPicker_;

    QWidget* root_ = nullptr;  // child of this window
    CoordButtonImage* keyboardImage_ = nullptr;
    std::unique_ptr<LightingPanel> lighting_;
    std::unique_ptr<KeyAssignmentPanel> keyPanel_;
    std::unique_ptr<DevicePanel> devicePanel_;
    std::unique_ptr<ProfilePanel> profilePanel_;
    std::unique_ptr<QMenu> moreMenu_;
    std::unique_ptr<BackgroundControls> background_;
    // Observes the controller, so it goes first.
    std::unique_ptr<ProfileAutomation> automation_;
    bool destroyed_ = false;
};

}  // namespace keydeck
