#include "ui/main_window/main_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include "input/hook_snapshot.h"
#include "input/keyboard_hook.h"
#include "platform/dispatcher.h"
#include "protocol/lighting_commands.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/side_light_store.h"
#include "ui/framework/menu.h"
#include "ui/framework/message_box.h"
#include "ui/framework/widget_lookup.h"

Q_LOGGING_CATEGORY(lcMainDlg, "keydeck.mainwnd")

namespace keydeck {

namespace {

// The layouts name the English button "jp"; the name is kept as they have it,
// since renaming it would break layouts made for earlier versions.
constexpr QStringView kEnglishButtonName = u"jp";

// Widget IDs of the table that the window looks up by number.
constexpr int kIdMoreButton = 0x10001;  // "btn_more"
constexpr int kIdVersion = 0x10014;
constexpr std::array<int, 4> kSpeedSliderIds{0x10006, 0x1000A, 0, 0x1000D};
constexpr std::array<int, 4> kBrightnessSliderIds{0x10007, 0x1000B, 0x1000C, 0x1000E};
constexpr std::array<int, 2> kDirectionRadioIds{0x10008, 0x10009};
constexpr std::array<int, 3> kVariantRadioIds{0x1000F, 0x10010, 0x10011};

bool IsMainLightingSlider(const QString& name) {
    static const QStringList names{
        QStringLiteral("bar_general_speed_0"),    QStringLiteral("bar_const_brightness_0"),
        QStringLiteral("bar_general_speed_1"),    QStringLiteral("bar_const_brightness_1"),
        QStringLiteral("bar_const_brightness_2"), QStringLiteral("bar_general_speed_3"),
        QStringLiteral("bar_const_brightness_3")};
    return names.contains(name);
}

bool IsLightingRadio(int id) {
    return (id >= kDirectionRadioIds.front() && id <= kDirectionRadioIds.back()) ||
           (id >= kVariantRadioIds.front() && id <= kVariantRadioIds.back());
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CMainDlg::CMainDlg(const LayoutLoader& loader, UiContext& context, TranslatorManager& translators,
                   QString instanceName, MainDlgPlatform platform)
    : loader_(loader),
      context_(context),
      translators_(translators),
      instanceName_(std::move(instanceName)),
      platform_(std::move(platform)),
      device_(platform_.hid),
      pacer_(platform_.clock),
      status_(device_, pacer_, *this),
      taskThread_(platform_.taskSleep),
      // A queued step wakes the player; with nothing queued the worker sleeps.
      actions_(
          KeyAssignmentActions::Services{platform_.injector, platform_.launcher,
                                         platform_.workstation, [this] { taskThread_.Wake(); }},
          taskThread_.KeyStepLock()) {
    setObjectName(QStringLiteral("XML_MAINWND"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    AddHookListener(&actions_);
}

CMainDlg::~CMainDlg() {
    RemoveHookListener(&actions_);
    actions_.SetEditorSink({});
    notices_.reset();  // no notice arrives for a window that is going
    taskThread_.Stop(true);
}

bool CMainDlg::Create() {
    root_ = loader_.LoadInto(u"LAYOUT:XML_MAINWND", *this);
    if (root_ == nullptr) return false;
    setWindowIcon(QIcon(context_.resources.Image(u"ICON:ICON_LOGO")));
    return true;
}

void CMainDlg::LookUpWidgets() {
    LightingWidgets w;
    w.effectTabs = FindWidgetAs<QTabWidget>(root_, u"tab_color_effect", u"tabctrl");
    // The page follows the effect; a tab bar would offer pages the effect ignores.
    if (w.effectTabs != nullptr) w.effectTabs->tabBar()->hide();
    keyboardImage_ = FindWidgetAs<CoordButtonImage>(root_, u"img_keyboard", u"cbimg");
    if (keyboardImage_ != nullptr) {
        keyboardImage_->SetClickListener(this);
        keyPanel_ = std::make_unique<KeyAssignmentPanel>(KeyAssignmentPanel::Services{
            loader_, *this, *keyboardImage_, [this] { return device_.IsOpen(); },
            [this] { PublishHookSnapshot(); }});
    }
    inListCombo_ = FindWidgetAs<QComboBox>(root_, u"cbx_in_lv", u"combobox");
    if (inListCombo_ != nullptr && inListCombo_->count() > 0) inListCombo_->setCurrentIndex(0);
    w.effectList = FindWidgetAs<QComboBox>(root_, u"cbx_color_effect", u"combobox");
    w.sideModeList = FindWidgetAs<QComboBox>(root_, u"cbx_side_color_effect", u"combobox");
    w.sideLevelSlider = FindWidgetAs<QSlider>(root_, u"bar_side_brightness", u"sliderbar");
    w.sideLevelLabel = FindWidgetAs<QLabel>(root_, u"text_side_brightness", u"window");
    for (size_t page = 0; page < 4; ++page) {
        if (kSpeedSliderIds[page] != 0) {
            w.speedSliders[page] =
                FindWidgetAs<QSlider>(root_, kSpeedSliderIds[page], u"sliderbar");
        }
        w.brightnessSliders[page] =
            FindWidgetAs<QSlider>(root_, kBrightnessSliderIds[page], u"sliderbar");
    }
    auto radios = [this](auto ids) {
        std::vector<QRadioButton*> found;
        for (int id : ids) {
            if (auto* radio = FindWidgetAs<QRadioButton>(root_, id, u"radio")) {
                radio->setChecked(false);
                found.push_back(radio);
            }
        }
        return found;
    };
    w.directionRadios = radios(kDirectionRadioIds);
    w.variantRadios = radios(kVariantRadioIds);
    versionLabel_ = FindWidgetAs<QLabel>(root_, kIdVersion, u"text");
    accessArea_ = FindWidgetAs<QScrollArea>(root_, u"access_scroll", u"window");
    accessNotice_ = FindWidgetAs<QLabel>(root_, u"access_notice", u"text");
    lighting_ = std::make_unique<LightingPanel>(
        std::move(w), [this](int32_t effect) { SendMainLighting(effect); },
        [this](int32_t mode) { SendSideLight(mode); });
}

void CMainDlg::Initialise() {
    // The mark a later start looks for; kept until the window goes.
    setProperty(kInstanceProperty, instanceName_);
    if (root_ == nullptr) return;
    notices_ = platform_.hid.WatchDeviceNotices(
        platform_.dispatcher, [this](const DeviceNotice& notice) { OnDeviceChange(notice); });
    LookUpWidgets();
    pacer_.MarkNow();
    OpenKeyboard();
    // The hook and the output keyboard were set up before the window; their
    // refusals wait in the record.
    TakeAccessRefusals();
    // Widgets exist from here on; events before this point had nothing to drive.
    new EventHub(root_, [this](const WidgetEvent& e) { OnEvent(e); });  // child of root_
    lighting_->ShowMainLightingPanel(true);
    lighting_->ShowSideLightPanel(true);
    taskThread_.Start(this);
    taskThread_.SetIdlePending([this] { return actions_.HasQueuedSteps(); });
    taskThread_.SetCallbacks([this](void*) { actions_.PlayNextKeyStep(); }, {}, {});
    // Hook thread: the editor's events go to it on this thread, stamped with
    // their own time, so a busy window distorts no recorded gap.
    actions_.SetEditorSink([&dispatcher = platform_.dispatcher, window = QPointer<CMainDlg>(this)](
                               uint32_t message, const KeyboardHookEvent& event) {
        dispatcher.Post([window, message, event] {
            if (window && window->keyPanel_) window->keyPanel_->OnEditorEvent(message, event);
        });
    });
    PostStartupLighting();
    PublishHookSnapshot();
    if (QWidget* title = root_->findChild<QWidget*>(QStringLiteral("title"))) {
        title->installEventFilter(this);
    }
}

void CMainDlg::OpenKeyboard() {
    if (device_.Open(GetAppSettings().identity, nullptr, kHidDefaultAccess)) {
        status_.QueryFirmwareVersion();
        status_.ShowFirmwareVersion();
        RefreshKeyMarks();
    } else {
        status_.firmwareVersion = kNoFirmwareVersion;
        status_.ShowFirmwareVersion();
    }
}

void CMainDlg::PostStartupLighting() {
    // The worker only waits the 2 s; the report is built on this thread when it
    // leaves, so it carries the effect and record of that moment and never
    // reads a store while this thread writes it.
    IDispatcher& dispatcher = platform_.dispatcher;
    QPointer<CMainDlg> window(this);
    taskThread_.Post(
        [&dispatcher, window](void*, int32_t, TaskPayload*, int32_t) {
            dispatcher.Post([window] {
                if (window && !window->destroyed_)
                    window->SendMainLighting(GetLedEffectStore().sel);
            });
        },
        0);
}

void CMainDlg::PublishHookSnapshot() {
    actions_.Publish(
        MakeHookSnapshot(GetKeyAssignmentStore(), GetAppSettings(), device_.IsOpen(),
                         keyPanel_ ? keyPanel_->EditorState() : MacroEditorHookState{}));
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
    const bool tray = platform_.trayAvailable ? platform_.trayAvailable()
                                              : QSystemTrayIcon::isSystemTrayAvailable();
    if (tray) {
        hide();
    } else {
        showMinimized();
    }
}

void CMainDlg::OnEvent(const WidgetEvent& event) {
    const QString& name = event.name;
    switch (event.kind) {
        case WidgetEventKind::kClick:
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
                RestoreFactorySettings();
            } else if (IsLightingRadio(event.id)) {
                lighting_->OnMainControlChanged();
            }
            break;
        case WidgetEventKind::kSliderPos:
            if (IsMainLightingSlider(name)) {
                lighting_->OnMainControlChanged();
            } else if (name == u"bar_side_brightness") {
                lighting_->OnSideLevelChanged();
            }
            break;
        case WidgetEventKind::kSelChanged:
            if (name == u"cbx_color_effect") {
                lighting_->OnEffectSelected();
            } else if (name == u"cbx_side_color_effect") {
                lighting_->OnSideModeSelected();
            }
            break;
        default:
            break;
    }
}

bool CMainDlg::SetLanguage(bool chinese) {
    // Qt tells every widget of the window to take its texts again.
    return translators_.SetLanguage(context_.resources, chinese);
}

QMenu* CMainDlg::ShowMoreMenu() {
    moreMenu_ = LoadMenu(context_.resources, u"SMENUEX:menu_more", this, this);
    if (!moreMenu_) return nullptr;
    QWidget* button = FindWidget(root_, kIdMoreButton, u"imgbtn");
    // Without the button the menu opens at the window's corner.
    const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height()))
                                        : mapToGlobal(QPoint(0, 0));
    moreMenu_->popup(at);
    return moreMenu_.get();
}

void CMainDlg::OnCommand(int commandId) {
    if (commandId == kCommandClose) {
        // Posted, so the menu that chose it has closed before the window goes.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else if (commandId == kCommandCheckFirmware) {
        CheckFirmwareUpdate();
    }
}

bool CMainDlg::OnCoordButtonClick(int32_t id, QString name, bool up, uint32_t, QPoint) {
    return keyPanel_ ? keyPanel_->OnCoordButtonClick(id, name, up) : false;
}

// Without a keyboard no report can reach one: the stores keep the change, and
// the window does not sleep out a gap that spaces nothing (a slider dragged
// with the keyboard away would stall at ten steps a second, and the start
// would wait 100 ms before the window shows). An arrival marks the gap anew.
void CMainDlg::SendMainLighting(int32_t effect) {
    if (!device_.IsOpen()) return;
    keydeck::SendMainLighting(device_, pacer_, GetLedEffectStore(), effect);
}

void CMainDlg::SendSideLight(int32_t mode) {
    if (!device_.IsOpen()) return;
    keydeck::SendSideLight(device_, pacer_, GetSideLightStore(), mode);
}

void CMainDlg::CheckFirmwareUpdate() {
    status_.CheckFirmwareUpdate(GetAppSettings().identity);
    PublishHookSnapshot();
}

void CMainDlg::RestoreFactorySettings() {
    status_.RestoreFactorySettings();
    PublishHookSnapshot();
}

void CMainDlg::OnDeviceChange(const DeviceNotice& notice) {
    if (destroyed_) return;
    status_.OnDeviceChange(notice, GetAppSettings().identity);
    PublishHookSnapshot();
    // An arrival may have been refused; other threads' refusals are picked up here too,
    // so nothing wakes the idle program to look.
    TakeAccessRefusals();
}

void CMainDlg::TakeAccessRefusals() {
    // Without the notice the refusals stay in the record until there is one.
    if (accessNotice_ == nullptr) return;
    const std::vector<AccessRefusal> fresh = platform_.refusals.TakeNew();
    if (fresh.empty()) return;
    for (const AccessRefusal& refusal : fresh) refusals_.push_back(refusal.access);
    ShowAccessNotice();
}

void CMainDlg::ShowAccessNotice() {
    if (accessNotice_ == nullptr) return;
    QStringList texts;
    for (DeviceAccess access : refusals_) texts << Tr(QString::fromUtf8(AccessRefusalText(access)));
    accessNotice_->setText(texts.join(QStringLiteral("\n\n")));
    if (accessArea_ != nullptr) accessArea_->setVisible(!refusals_.empty());
}

void CMainDlg::RefreshKeyMarks() {
    if (keyboardImage_ == nullptr) return;
    for (const KeyRecord& record : GetKeyAssignmentStore().records()) {
        keyboardImage_->SetButtonChecked(record.code, true);
        QString text = QString::fromStdString(record.name);
        if (!record.group.empty()) {
            text += QStringLiteral(" : ") + Tr(QString::fromStdString(record.group));
        }
        keyboardImage_->SetButtonText(record.code, text);
    }
    keyboardImage_->update();
}

MessageResult CMainDlg::ShowWarning(std::string_view text, bool ownedByWindow,
                                    MessageButtons buttons) {
    QWidget* owner = ownedByWindow ? this : nullptr;
    if (buttons == MessageButtons::kOk) {
        keydeck::ShowWarning(owner, FromUtf8(text));
        return MessageResult::kOk;
    }
    return AskWarning(owner, FromUtf8(text)) ? MessageResult::kOk : MessageResult::kCancel;
}

std::string CMainDlg::Translate(std::string_view text) {
    return Tr(FromUtf8(text)).toStdString();
}

void CMainDlg::SetVersionText(std::string_view text) {
    if (versionLabel_ != nullptr) versionLabel_->setText(FromUtf8(text));
}

void CMainDlg::ResetMacroEditorSettings() {
    GetMacroStore().ResetConfig();
}

void CMainDlg::ClearKeyAssignments() {
    GetKeyAssignmentStore().Clear();
    PublishHookSnapshot();
}

void CMainDlg::ResetLedEffects() {
    GetLedEffectStore().ResetToDefaults();
}

void CMainDlg::ResetSideLight() {
    GetSideLightStore().ResetToDefaults();
}

void CMainDlg::ShowSideLightPanel(bool reload) {
    if (lighting_) lighting_->ShowSideLightPanel(reload);
}

void CMainDlg::ShowMainLightingPanel(bool reload) {
    if (lighting_) lighting_->ShowMainLightingPanel(reload);
}

void CMainDlg::ClearKeyMarks() {
    if (keyboardImage_ == nullptr) return;
    keyboardImage_->SetButtonChecked(kAllButtons, false);
    keyboardImage_->update();
}

void CMainDlg::DestroyWindow() {
    close();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    setProperty(kInstanceProperty, QVariant());
    event->accept();
    QWidget::closeEvent(event);
    if (!destroyed_) {
        destroyed_ = true;
        taskThread_.Stop(false);
        // Start-up ends the message loop on this.
        emit windowDestroyed();
    }
}

void CMainDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window started hidden is first seen from the tray, maybe long after
    // the hook was refused a keyboard plugged in meanwhile.
    TakeAccessRefusals();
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
            status_.ShowFirmwareVersion();
            ShowAccessNotice();
            if (device_.IsOpen()) RefreshKeyMarks();
        },
        Qt::QueuedConnection);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    // The frameless window moves by its title bar.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace keydeck
