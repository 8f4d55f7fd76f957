// The controls that keep KeyDeck working in the background: the tray menu, the
// "more" menu's additions, the pause, the keyboards reassigned and the first
// hide to the tray, through the real window on the simulated keyboard.
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <thread>

#include "input/sleep_guard.h"
#include "platform/access_refusals.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/main_window/background_controls.h"
#include "ui/widgets/shell_notify_icon.h"

namespace keydeck {
namespace {

// Every item of `menu` and its submenus, in order.
std::vector<QAction*> MenuItems(QMenu* menu) {
    std::vector<QAction*> items;
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            const auto sub = MenuItems(action->menu());
            items.insert(items.end(), sub.begin(), sub.end());
        } else if (!action->isSeparator()) {
            items.push_back(action);
        }
    }
    return items;
}

QAction* Item(QMenu* menu, int id) {
    for (QAction* action : MenuItems(menu)) {
        if (action->data().toInt() == id) return action;
    }
    ADD_FAILURE() << "no item " << id;
    return nullptr;
}

class BackgroundTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        TestHook();  // installed before a window adds its listener
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SetKeyboardHookPaused(false);  // the process's hook, shared with later tests
    }
    SShellNotifyIcon* Tray() const {
        auto* tray = window_->findChild<SShellNotifyIcon*>(QStringLiteral("tray"));
        EXPECT_NE(tray, nullptr);
        return tray;
    }
    // Opens the tray's menu as a right click does, so that it shows the state now.
    QMenu* TrayMenu() const {
        QMenu* menu = Tray()->Menu();
        if (menu == nullptr) return nullptr;
        emit menu->aboutToShow();
        return menu;
    }
    // Chooses an item of the tray's menu, as a click on it does.
    void ChooseInTray(int id) {
        if (QAction* action = Item(TrayMenu(), id)) action->trigger();
        QCoreApplication::processEvents();
    }
    void ChooseInMore(int id) {
        QMenu* more = window_->ShowMoreMenu();
        ASSERT_NE(more, nullptr);
        if (QAction* action = Item(more, id)) action->trigger();
        more->close();
        QCoreApplication::processEvents();
    }
    bool CheckedInMore(int id) {
        QMenu* more = window_->ShowMoreMenu();
        QAction* action = more != nullptr ? Item(more, id) : nullptr;
        const bool checked = action != nullptr && action->isCheckable() && action->isChecked();
        if (more != nullptr) more->close();
        return checked;
    }
    QString TrayTip() const { return Tray()->TrayIcon()->toolTip(); }

    bool PressA() {
        SimKeyboardHook& hook = TestHook();
        const bool down = hook.Feed(kWmKeyDown, KeyboardHookEvent{0x41, 0x1E, 0, 1, 0});
        const bool up = hook.Feed(kWmKeyUp, KeyboardHookEvent{0x41, 0x1E, kLlkhfUp, 2, 0});
        EXPECT_EQ(down, up);
        return down;
    }
};

TEST_F(BackgroundTest, TheTrayMenuOffersTheWindowPauseFirmwareLoginAndExitInTheWindowsTheme) {
    Open();
    QMenu* menu = TrayMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : MenuItems(menu)) texts << action->text();
    // The "Profile" submenu (the default profile and the rules editor) follows "Show KeyDeck".
    EXPECT_EQ(texts, (QStringList{"Show KeyDeck", "Default", "Profiles by application…",
                                  "Pause key assignments", "Stop all macros",
                                  "Check for firmware update", "Start at login", "Exit"}));
    EXPECT_FALSE(menu->styleSheet().isEmpty());
    EXPECT_EQ(menu->styleSheet(), window_->styleSheet());
    // "Show KeyDeck" brings a hidden window back.
    Click("btn_min");
    ASSERT_FALSE(window_->isVisible());
    ChooseInTray(kCommandShowWindow);
    EXPECT_TRUE(window_->isVisible());
    // The texts follow the language.
    Click("zh_cn");
    EXPECT_EQ(Item(TrayMenu(), kCommandStartAtLogin)->text(), QString::fromUtf8("登录时启动"));
    Click("jp");
}

TEST_F(BackgroundTest, StartAtLoginIsSwitchedFromBothMenusAndAFailureIsTold) {
    Open();
    ASSERT_TRUE(loginStart_.IsEnabled());
    EXPECT_TRUE(CheckedInMore(kCommandStartAtLogin));
    ChooseInMore(kCommandStartAtLogin);
    EXPECT_FALSE(loginStart_.IsEnabled());
    EXPECT_FALSE(CheckedInMore(kCommandStartAtLogin));
    EXPECT_FALSE(Item(TrayMenu(), kCommandStartAtLogin)->isChecked());
    ChooseInTray(kCommandStartAtLogin);
    EXPECT_TRUE(loginStart_.IsEnabled());
    EXPECT_TRUE(Item(TrayMenu(), kCommandStartAtLogin)->isChecked());
    // A change the system refuses leaves the state and says so.
    loginStart_.SetFailing(true);
    QString text;
    AnswerNextBox(QMessageBox::Ok, &text);
    ChooseInTray(kCommandStartAtLogin);
    EXPECT_TRUE(loginStart_.IsEnabled());
    EXPECT_TRUE(text.contains(QStringLiteral("start at login"))) << text.toStdString();
}

TEST_F(BackgroundTest, PauseLetsEveryKeyPassUntilResumedAndTheTraySaysSo) {
    KeyRecord record;
    record.code = 0x41;  // A sends B
    record.type = AssignmentType::Key;
    record.name = "A";
    record.items.push_back(MacroStep{0x42, 0, 0, "B"});
    GetKeyAssignmentStore().Upsert(record);
    Open();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    EXPECT_TRUE(TrayTip().contains(QStringLiteral("Keyboard connected")))
        << TrayTip().toStdString();
    EXPECT_TRUE(PressA());

    ChooseInTray(kCommandPauseAssignments);
    EXPECT_TRUE(IsKeyboardHookPaused());
    EXPECT_TRUE(Tray()->PausedLook());
    EXPECT_TRUE(TrayTip().contains(QStringLiteral("Key assignments paused")));
    EXPECT_TRUE(Item(TrayMenu(), kCommandPauseAssignments)->isChecked());
    EXPECT_TRUE(CheckedInMore(kCommandPauseAssignments));
    injector_.Clear();
    EXPECT_FALSE(PressA());
    EXPECT_TRUE(injector_.sent().empty());

    ChooseInMore(kCommandPauseAssignments);
    EXPECT_FALSE(IsKeyboardHookPaused());
    EXPECT_FALSE(Tray()->PausedLook());
    EXPECT_FALSE(Item(TrayMenu(), kCommandPauseAssignments)->isChecked());
    EXPECT_TRUE(PressA());

    // The tip follows the keyboard.
    keyboard_.Unplug();
    EXPECT_TRUE(
        PumpUntil([&] { return TrayTip().contains(QStringLiteral("No keyboard connected")); }));
}

TEST_F(BackgroundTest, TheFirstHideToTheTraySaysWhereKeyDeckWentOnce) {
    Open(/*trayAvailable=*/true);
    Click("btn_min");
    EXPECT_FALSE(window_->isVisible());
    const QString notice = Tray()->LastNotice();
    EXPECT_TRUE(notice.contains(QStringLiteral("notification area"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("keep working")));
    EXPECT_TRUE(ReadFile("preferences.xml").find("traynotice=\"1\"") != std::string::npos);
    // Not again, in this run or the next.
    CloseWindow();
    Open(true);
    Click("btn_min");
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(Tray()->LastNotice().isEmpty());
}

TEST_F(BackgroundTest, TheKeyboardsReassignedAreKeptInKeyDecksOwnFile) {
    Open();
    ASSERT_FALSE(scopes_.empty());
    EXPECT_FALSE(scopes_.back().familyOnly);  // every keyboard until chosen
    EXPECT_TRUE(CheckedInMore(kCommandEveryKeyboard));
    EXPECT_FALSE(CheckedInMore(kCommandThisKeyboardOnly));
    ChooseInMore(kCommandThisKeyboardOnly);
    EXPECT_TRUE(scopes_.back().familyOnly);
    EXPECT_EQ(scopes_.back().vendor, 0x1A2C);
    EXPECT_EQ(scopes_.back().product, 0x6700);
    EXPECT_TRUE(CheckedInMore(kCommandThisKeyboardOnly));
    EXPECT_FALSE(CheckedInMore(kCommandEveryKeyboard));
    EXPECT_NE(ReadFile("preferences.xml").find("reassign=\"this\""), std::string::npos);
    // The next start hands the hook the same choice before anything is typed.
    CloseWindow();
    scopes_.clear();
    Open();
    ASSERT_FALSE(scopes_.empty());
    EXPECT_TRUE(scopes_.front().familyOnly);
    EXPECT_TRUE(CheckedInMore(kCommandThisKeyboardOnly));
    ChooseInMore(kCommandEveryKeyboard);
    EXPECT_FALSE(scopes_.back().familyOnly);
}

TEST_F(BackgroundTest, AfterASleepTheKeyboardGetsItsLightingAgain) {
    Open();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    std::vector<bool> hook;
    SleepGuard guard({[&](bool sleeping) { hook.push_back(sleeping); },
                      [&] { window_->controller().ResendLighting(); }});
    const std::size_t before = Lighting().size();
    guard.OnPrepareForSleep(true);
    guard.OnPrepareForSleep(true);  // a repeated notice
    EXPECT_EQ(Lighting().size(), before);
    EXPECT_EQ(hook, (std::vector<bool>{true}));
    guard.OnPrepareForSleep(false);
    EXPECT_EQ(hook, (std::vector<bool>{true, false}));
    // The main lighting and the side light, as the stores hold them.
    EXPECT_EQ(Lighting().size(), before + 2);
}

TEST_F(BackgroundTest, AHeldKeyboardAndMissingNodesAreToldWithTheirFix) {
    refusals_.Record(DeviceAccess::kKeyboardHeld, "/dev/input/event5 (Other Keyboard)");
    refusals_.Record(DeviceAccess::kKeyboardHeld, "/dev/input/event6 (Third Keyboard)");
    refusals_.Record(DeviceAccess::kKeyOutputMissing, "/dev/uinput");
    refusals_.Record(DeviceAccess::kKeyboardsMissing, "/dev/input");
    Open();
    const QString text = Find<QLabel>("access_notice")->text();
    EXPECT_EQ(text.count(QStringLiteral("/dev/input/event5 (Other Keyboard)")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("event6")));  // once
    EXPECT_TRUE(text.contains(QStringLiteral("Stop the other key remapper")));
    EXPECT_TRUE(text.contains(QStringLiteral("sudo modprobe uinput")));
    EXPECT_TRUE(text.contains(QStringLiteral("no keyboard event node")));
    EXPECT_FALSE(text.contains(QStringLiteral("%1")));
    Click("zh_cn");
    EXPECT_TRUE(PumpUntil([&] {
        return Find<QLabel>("access_notice")
            ->text()
            .contains(QString::fromUtf8("另一个程序占用了键盘 /dev/input/event5"));
    }));
    Click("jp");
}

// The hook tries the grab after the window opened: the notice follows at once.
TEST_F(BackgroundTest, AKeyboardHeldWhileTheWindowIsOpenIsShownAsItHappens) {
    Open();
    QLabel* notice = Find<QLabel>("access_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    std::thread hookThread(
        [this] { refusals_.Record(DeviceAccess::kKeyboardHeld, "/dev/input/event7 (Other)"); });
    hookThread.join();
    EXPECT_TRUE(PumpUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("/dev/input/event7 (Other)")));
}

}  // namespace
}  // namespace keydeck
