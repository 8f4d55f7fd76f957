#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "device/hid_device.h"
#include "input/key_assignment_actions.h"
#include "input/key_finder.h"
#include "platform/access_refusals.h"
#include "protocol/device_status.h"
#include "protocol/pacing.h"
#include "tasks/task_thread.h"
#include "ui/framework/command_target.h"
#include "ui/framework/layout_builder.h"
#include "ui/framework/translator.h"
#include "ui/framework/ui_context.h"
#include "ui/framework/widget_events.h"
#include "ui/main_window/background_controls.h"
#include "ui/main_window/key_assignment_panel.h"
#include "ui/main_window/lighting_panel.h"
#include "ui/widgets/coord_button_image.h"

class QLabel;
class QMenu;
class QScrollArea;

namespace keydeck {

class IDispatcher;
class IHidPlatform;
class IKeyInjector;
class ILoginStart;
class IProgramLauncher;
class IWorkstation;

// Menu command IDs the main window handles.
inline constexpr int kCommandCheckFirmware = 1;
inline constexpr int kCommandClose = 6;
// The list of every key assignment.
inline constexpr int kCommandAssignments = 7;
// The tray menu's panic entry: every macro stops and every key comes up.
inline constexpr int kCommandStopMacros = 8;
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
    // The hook module's controls (the tests hand in their own).
    std::function<void(bool)> setHookPaused{};
    std::function<void(const KeyboardScope&)> setHookScope{};
};

// The program's only top-level window, built from "LAYOUT:XML_MAINWND": owner
// of the keyboard connection, the worker that plays key steps, and the
// lighting, device status and window controls.
class CMainDlg final : public QWidget,
                       public ICommandTarget,
                       public ICoordButtonClickListener,
                       private IDeviceStatusWindow {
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

    void SendMainLighting(int32_t effect);
    void SendSideLight(int32_t mode);
    // The keyboard may have lost its lighting (a sleep): both reports again.
    void ResendLighting();
    BackgroundControls* background() const { return background_.get(); }
    void CheckFirmwareUpdate();
    void RestoreFactorySettings();
    void OnDeviceChange(const DeviceNotice& notice);
    void RefreshKeyMarks() override;
    // Hands the hook what its decisions read, as this thread sees it now.
    void PublishHookSnapshot();

    const HidDevice& device() const { return device_; }
    int32_t firmwareVersion() const { return status_.firmwareVersion; }
    bool restoring() const { return status_.restoring; }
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
    void OpenKeyboard();
    void StartBackgroundControls();
    void PostStartupLighting();
    void Minimise();
    // Takes the refusals noted since the last look and shows them with the others.
    void TakeAccessRefusals();
    void ShowAccessNotice();
    // "Press a key to select it" on the picture while it has the focus.
    void WatchPictureFocus();
    void OnTypedKey(uint32_t message, const KeyboardHookEvent& event);

    // IDeviceStatusWindow
    MessageResult ShowWarning(std::string_view text, bool ownedByWindow,
                              MessageButtons buttons) override;
    std::string Translate(std::string_view text) override;
    void SetVersionText(std::string_view text) override;
    void ResetMacroEditorSettings() override;
    void ClearKeyAssignments() override;
    void ResetLedEffects() override;
    void ResetSideLight() override;
    void ShowSideLightPanel(bool reload) override;
    void ShowMainLightingPanel(bool reload) override;
    void ClearKeyMarks() override;
    void DestroyWindow() override;

    const LayoutBuilder layouts_;  // a copy: the dialogs are built after the caller's is gone
    UiContext& context_;
    TranslatorManager& translators_;
    QString instanceName_;
    MainDlgPlatform platform_;

    HidDevice device_;
    CommandPacer pacer_;   // lastCommandTime
    DeviceStatus status_;  // firmwareVersion, restoring
    TaskThread taskThread_;
    KeyFinder keyFinder_;  // asked before actions_, so it sees assigned keys too
    KeyPicker keyPicker_;
    bool captureWanted_ = false;    // what the assignments ask of the hook
    KeyAssignmentActions actions_;  // the hook listener and the key-step queue
    std::unique_ptr<IDeviceNoticeSource> notices_;

    QWidget* root_ = nullptr;  // child of this window
    CoordButtonImage* keyboardImage_ = nullptr;
    QComboBox* inListCombo_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QScrollArea* accessArea_ = nullptr;
    QLabel* accessNotice_ = nullptr;
    std::vector<AccessRefusal> refusals_;  // shown, in the order they came
    std::unique_ptr<LightingPanel> lighting_;
    std::unique_ptr<KeyAssignmentPanel> keyPanel_;
    std::unique_ptr<QMenu> moreMenu_;
    std::unique_ptr<BackgroundControls> background_;
    bool destroyed_ = false;
};

}  // namespace keydeck
