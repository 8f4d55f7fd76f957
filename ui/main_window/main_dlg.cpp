#include "ui/main_window/main_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>

#include "controller/program_version.h"
#include "input/keyboard_hook.h"
#include "stores/app_settings.h"
#include "ui/framework/menu.h"
#include "ui/framework/message_box.h"
#include "ui/framework/widget_lookup.h"
#include "ui/main_window/keyboard_access.h"
#include "ui/widgets/shell_notify_icon.h"

namespace keydeck {

namespace {

// The layouts name the English button "jp"; the name is kept as they have it,
// since renaming it would break layouts made for earlier versions.
constexpr QStringView kEnglishButtonName = u"jp";

// Widget IDs of the table that the window looks up by number.
constexpr int kIdMoreButton = 0x10001;  // "btn_more"
constexpr int kIdVersion = 0x10014;

ControllerPlatform ControllerPlatformOf(MainDlgPlatform& platform) {
    ControllerPlatform made{platform.hid,
                            platform.dispatcher,
                            platform.injector,
                            platform.launcher,
                            platform.workstation,
                            platform.clock,
                            std::move(platform.taskSleep),
                            platform.refusals};
    // The tests hand in their own hook controls; without them the module's.
    if (platform.setHookPaused) made.setHookPaused = std::move(platform.setHookPaused);
    if (platform.setHookScope) made.setHookScope = std::move(platform.setHookScope);
    made.profiles = platform.profiles;
    made.preferencesFile = platform.preferencesFile;
    return made;
}

}  // namespace

CMainDlg::CMainDlg(const LayoutBuilder& layouts, UiContext& context, TranslatorManager& translators,
                   QString instanceName, MainDlgPlatform platform)
    : layouts_(layouts),
      context_(context),
      translators_(translators),
      instanceName_(std::move(instanceName)),
      trayAvailable_(std::move(platform.trayAvailable)),
      loginStart_(platform.loginStart),
      preferencesFile_(platform.preferencesFile),
      controller_(ControllerPlatformOf(platform)),
      watchForeground_(std::move(platform.watchForeground)),
      rulesFile_(std::move(platform.rulesFile)) {
    setObjectName(QStringLiteral("XML_MAINWND"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMainDlg::~CMainDlg() {
    controller_.SetKeyFinderEvents({});
    controller_.SetEditorEvents({});
    controller_.SetPrompt(nullptr);
    if (profilePanel_) profilePanel_->AttachAutomation(nullptr);
    automation_.reset();  // its watcher stops before the window's parts go
    for (IControllerObserver* view : Views()) controller_.RemoveObserver(view);
}

std::vector<IControllerObserver*> CMainDlg::Views() {
    std::vector<IControllerObserver*> views{this};
    for (IControllerObserver* panel : std::initializer_list<IControllerObserver*>{
             lighting_.get(), keyPanel_.get(), devicePanel_.get(), profilePanel_.get()}) {
        if (panel != nullptr) views.push_back(panel);
    }
    return views;
}

bool CMainDlg::Create() {
    root_ = layouts_.BuildInto(u"LAYOUT:XML_MAINWND", *this);
    if (root_ == nullptr) return false;
    setWindowIcon(QIcon(context_.resources.Image(u"ICON:ICON_LOGO")));
    return true;
}

void CMainDlg::LookUpWidgets() {
    keyboardImage_ = FindWidgetAs<CoordButtonImage>(root_, u"img_keyboard", u"cbimg");
    if (keyboardImage_ != nullptr) {
        keyboardImage_->SetClickListener(this);
        keyPanel_ = std::make_unique<KeyAssignmentPanel>(
            KeyAssignmentPanel::Services{layouts_, *this, *keyboardImage_, controller_});
    }
    // The profile box lists the profiles with the active one chosen.
    profilePanel_ = std::make_unique<ProfilePanel>(
        ProfilePanel::Widgets{FindWidgetAs<QComboBox>(root_, u"cbx_in_lv", u"combobox"),
                              FindWidgetAs<QLabel>(root_, u"lbl_in_lv", u"text")},
        controller_, *this);
    lighting_ = std::make_unique<LightingPanel>(FindLightingWidgets(*root_), controller_);
    DevicePanel::Widgets device;
    device.version = FindWidgetAs<QLabel>(root_, kIdVersion, u"text");
    device.accessArea = FindWidgetAs<QScrollArea>(root_, u"access_scroll", u"window");
    device.accessNotice = FindWidgetAs<QLabel>(root_, u"access_notice", u"text");
    device.group = root_->findChild<QVBoxLayout*>(QStringLiteral("grp_device_l"));
    devicePanel_ = std::make_unique<DevicePanel>(device, controller_, *this);
}

void CMainDlg::Initialise() {
    // The mark a later start looks for; kept until the window goes.
    setProperty(kInstanceProperty, instanceName_);
    if (root_ == nullptr) return;
    LookUpWidgets();
    PrepareMainWindowKeyboardAccess(*root_);
    for (IControllerObserver* view : Views()) controller_.AddObserver(view);
    controller_.SetPrompt(devicePanel_.get());
    if (keyPanel_) {
        controller_.SetEditorState([this] { return keyPanel_->EditorState(); });
        controller_.SetEditorEvents([this](uint32_t message, const KeyboardHookEvent& event) {
            keyPanel_->OnEditorEvent(message, event);
        });
    }
    WatchPictureFocus();
    controller_.Start();
    // Per-application switching starts from the profile the run started in.
    automation_ = std::make_unique<ProfileAutomation>(
        controller_, watchForeground_ ? watchForeground_() : ForegroundWatching{}, rulesFile_);
    automation_->Start();
    if (profilePanel_) profilePanel_->AttachAutomation(automation_.get());
    StartBackgroundControls();
    // Widgets exist from here on; events before this point had nothing to drive.
    new EventHub(root_, [this](const WidgetEvent& e) { OnEvent(e); });  // child of root_
    lighting_->ShowMainLightingPanel(true);
    lighting_->ShowSideLightPanel(true);
    if (QWidget* title = root_->findChild<QWidget*>(QStringLiteral("title"))) {
        title->installEventFilter(this);
    }
}

void CMainDlg::StartBackgroundControls() {
    const DeviceIdentity& identity = GetAppSettings().identity;
    background_ = std::make_unique<BackgroundControls>(BackgroundControls::Services{
        *this, loginStart_, preferencesFile_, static_cast<std::uint16_t>(identity.vid),
        static_cast<std::uint16_t>(identity.pid),
        [this](bool paused) { controller_.SetPaused(paused); },
        [this](const KeyboardScope& scope) { controller_.SetKeyboardScope(scope); },
        [this] { return controller_.connected(); }});
    background_->Start();
    auto* tray = FindWidgetAs<SShellNotifyIcon>(root_, u"tray", u"shellnotifyicon");
    background_->AttachTray(tray);
    if (tray != nullptr && profilePanel_) profilePanel_->AttachTray(tray->Menu());
}

void CMainDlg::WatchPictureFocus() {
    if (keyboardImage_ == nullptr) return;
    keyboardImage_->installEventFilter(this);
    controller_.SetKeyFinderEvents(
        [this](uint32_t message, const KeyboardHookEvent& event) { OnTypedKey(message, event); });
}

void CMainDlg::OnTypedKey(uint32_t message, const KeyboardHookEvent& event) {
    if (keyboardImage_ == nullptr || !keyboardImage_->hasFocus()) return;
    if (const auto code = keyPicker_.Feed(message, event)) {
        keyboardImage_->FocusButtonByCode(static_cast<int32_t>(*code));
    }
}

void CMainDlg::CentreOnScreen() {
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void CMainDlg::RestoreAndRaise() {
    if (isMinimized()) showNormal();
    if (!isVisible()) show();
    raise();
    activateWindow();
}

void CMainDlg::Minimise() {
    // Without a notification area nothing could bring a hidden window back.
    const bool tray = trayAvailable_ ? trayAvailable_() : QSystemTrayIcon::isSystemTrayAvailable();
    if (tray) {
        hide();
        if (background_) background_->OnHiddenToTray();
    } else {
        showMinimized();
    }
}

void CMainDlg::OnEvent(const WidgetEvent& event) {
    if (lighting_ && lighting_->OnEvent(event)) return;
    if (event.kind != WidgetEventKind::kClick) return;
    const QString& name = event.name;
    if (name == u"btn_close") {
        close();
    } else if (name == u"btn_min") {
        Minimise();
    } else if (name == u"btn_max") {
        showMaximized();
    } else if (name == u"btn_restore") {
        showNormal();
    } else if (name == u"zh_cn") {
        SetLanguage(true);
    } else if (name == kEnglishButtonName) {
        SetLanguage(false);
    } else if (name == u"btn_more") {
        ShowMoreMenu();
    } else if (name == u"btn_restore_factory") {
        devicePanel_->RestoreFactorySettings();
    }
}

bool CMainDlg::SetLanguage(bool chinese) {
    // Qt tells every widget of the window to take its texts again.
    return translators_.SetLanguage(context_.resources, chinese);
}

QMenu* CMainDlg::ShowMoreMenu() {
    moreMenu_ = LoadMenu(context_.resources, u"SMENUEX:menu_more", this, this);
    if (!moreMenu_) return nullptr;
    if (background_) background_->Decorate(*moreMenu_);
    QWidget* button = FindWidget(root_, kIdMoreButton, u"imgbtn");
    // Without the button the menu opens at the window's corner.
    const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height()))
                                        : mapToGlobal(QPoint(0, 0));
    moreMenu_->popup(at);
    return moreMenu_.get();
}

void CMainDlg::OnCommand(int commandId) {
    if (background_ && background_->OnCommand(commandId)) return;
    if (commandId == kCommandClose) {
        // Posted, so the menu that chose it has closed before the window goes.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (commandId == kCommandCheckFirmware) {
        devicePanel_->CheckFirmwareUpdate();
    } else if (commandId == kCommandStopMacros) {
        controller_.StopAllMacros();
    } else if (commandId == kCommandAssignments && keyPanel_) {
        // Posted, so the menu that chose it has closed before the list opens.
        QMetaObject::invokeMethod(
            this, [this] { keyPanel_->ShowAssignments(); }, Qt::QueuedConnection);
    } else if (commandId == kCommandAbout) {
        ShowAbout();
    }
}

void CMainDlg::ShowAbout() {
    QMessageBox box(QMessageBox::Information, Tr(QStringLiteral("About KeyDeck")),
                    QStringLiteral("KeyDeck %1").arg(QString::fromLatin1(ProgramVersion())),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("about"));
    box.setInformativeText(
        Tr(QStringLiteral("Lighting, key assignments and macros for your "
                          "keyboard.")));
    box.exec();
}

bool CMainDlg::OnCoordButtonClick(int32_t id, QString name, bool up, uint32_t, QPoint) {
    return keyPanel_ ? keyPanel_->OnCoordButtonClick(id, name, up) : false;
}

void CMainDlg::OnConnectionChanged() {
    if (background_) background_->RefreshTray();
}

void CMainDlg::OnKeyboardLost() {
    close();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    setProperty(kInstanceProperty, QVariant());
    event->accept();
    QWidget::closeEvent(event);
    if (!destroyed_) {
        destroyed_ = true;
        controller_.Stop();
        // Start-up ends the message loop on this.
        emit windowDestroyed();
    }
}

void CMainDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window started hidden is first seen from the tray, maybe long after
    // the hook was refused a keyboard plugged in meanwhile.
    controller_.TakeAccessRefusals();
}

void CMainDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // The layout puts its own texts back after this window has seen the
    // change; the texts this window sets follow once they have.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (lighting_) lighting_->ShowSideLevelLabel();
            if (devicePanel_) devicePanel_->Retranslate();
            if (profilePanel_) profilePanel_->Retranslate();
            if (keyPanel_ && controller_.connected()) keyPanel_->RefreshKeyMarks();
        },
        Qt::QueuedConnection);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == keyboardImage_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const bool active = event->type() == QEvent::FocusIn;
            keyPicker_ = KeyPicker{};
            controller_.SetKeyFinderActive(active);
        }
        return QWidget::eventFilter(watched, event);
    }
    // The frameless window moves by its title bar.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace keydeck
