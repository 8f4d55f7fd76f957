#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>

#include "focus/profile_rules.h"
#include "protocol/lighting_commands.h"
#include "stores/preferences.h"
#include "tests/ui/main_window_fixture.h"

namespace keydeck {
namespace {

class ProfileWindowTest : public MainWindowTest {
protected:
    std::filesystem::path Folder(const char* name) const { return dir_.path() / "profiles" / name; }
    // A profile made by hand: a folder whose lighting file has `effect` chosen.
    void MakeProfile(const char* name, int32_t effect) {
        std::filesystem::create_directories(Folder(name));
        LedEffectStore store;
        store.Load(Folder(name) / "ledeffect.xml");
        ASSERT_TRUE(store.SetCurrent(effect));
    }
    static Bytes MainReport(int32_t effect) {
        const CommandReport report = BuildMainLightingReport(effect, LedEffectEntry{});
        return Bytes(report.bytes.begin(), report.bytes.end());
    }
    static Bytes SideReport(int32_t mode, uint8_t level) {
        SideModeEntry entry;
        entry.level = level;
        const CommandReport report = BuildSideLightReport(mode, entry);
        return Bytes(report.bytes.begin(), report.bytes.end());
    }
    QStringList BoxItems() {
        QStringList items;
        auto* box = Find<QComboBox>("cbx_in_lv");
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    // Types `name` into the next name dialog and confirms it.
    void AnswerNextName(const QString& name) {
        QTimer::singleShot(0, [name] {
            for (int i = 0; i < 200; ++i) {
                if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                    dialog->setTextValue(name);
                    dialog->accept();
                    return;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        });
    }
    void Trigger(const char* action) {
        QMenu* menu = window_->profilePanel()->actionsMenu();
        auto* found = menu->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(found, nullptr) << action;
        emit menu->aboutToShow();
        ASSERT_TRUE(found->isEnabled()) << action;
        found->trigger();
        QCoreApplication::processEvents();
    }
};

TEST_F(ProfileWindowTest, ChoosingAProfileInTheBoxSendsItsLighting) {
    MakeProfile("Games", 5);
    Open();
    auto* box = Find<QComboBox>("cbx_in_lv");
    EXPECT_TRUE(box->isVisibleTo(window_.get()));
    EXPECT_FALSE(box->accessibleName().isEmpty());
    auto* actions = Find<QPushButton>("btn_profile");
    EXPECT_TRUE(actions->isVisibleTo(window_.get()));
    EXPECT_FALSE(actions->accessibleName().isEmpty());
    EXPECT_EQ(BoxItems(), (QStringList{QStringLiteral("Default"), QStringLiteral("Games")}));
    EXPECT_EQ(box->currentIndex(), 0);

    keyboard_.ClearReports();
    Choose("cbx_in_lv", 1);
    // The new profile's lighting and side light (factory: mode 0, level 4), once each.
    EXPECT_EQ(Lighting(), (std::vector<Bytes>{MainReport(5), SideReport(0, 4)}));
    EXPECT_EQ(Find<QComboBox>("cbx_color_effect")->currentIndex(), 5);
    EXPECT_EQ(window_->controller().activeProfile(), "Games");
    EXPECT_EQ(LoadPreferences(StoreFile("preferences.xml")).activeProfile, "Games");

    // The tray's submenu lists the profiles with the active one checked, and switches.
    QMenu* tray = window_->profilePanel()->trayMenu();
    ASSERT_NE(tray, nullptr);
    emit tray->aboutToShow();
    QStringList checked;
    for (QAction* action : tray->actions()) {
        if (action->isChecked()) checked << action->text();
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("Games")});
    keyboard_.ClearReports();
    tray->actions().front()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->controller().activeProfile(), "Default");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(Lighting().size(), 2u);

    // The next run opens in the profile chosen last.
    Choose("cbx_in_lv", 1);
    CloseWindow();
    GetLedEffectStore().Load(StoreFile("ledeffect.xml"));
    Open();
    EXPECT_EQ(window_->controller().activeProfile(), "Games");
    EXPECT_EQ(Find<QComboBox>("cbx_in_lv")->currentText(), QStringLiteral("Games"));
    EXPECT_EQ(Find<QComboBox>("cbx_color_effect")->currentIndex(), 5);
}

TEST_F(ProfileWindowTest, TheActionsMenuMakesRenamesAndDeletesProfiles) {
    Open();
    // The default profile is neither renamed nor deleted.
    QMenu* menu = window_->profilePanel()->actionsMenu();
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("act_profile_delete"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("act_profile_rename"))->isEnabled());

    AnswerNextName(QStringLiteral("Work"));
    Trigger("act_profile_new_factory");
    EXPECT_TRUE(std::filesystem::is_directory(Folder("Work")));
    EXPECT_EQ(window_->controller().activeProfile(), "Work");
    EXPECT_EQ(BoxItems(), (QStringList{QStringLiteral("Default"), QStringLiteral("Work")}));

    AnswerNextName(QStringLiteral("Play"));
    Trigger("act_profile_rename");
    EXPECT_EQ(window_->controller().activeProfile(), "Play");
    EXPECT_EQ(Find<QComboBox>("cbx_in_lv")->currentText(), QStringLiteral("Play"));

    QString question;
    AnswerNextBox(QMessageBox::Ok, &question);
    Trigger("act_profile_delete");
    EXPECT_TRUE(question.contains(QStringLiteral("Play")));
    EXPECT_FALSE(std::filesystem::exists(Folder("Play")));
    EXPECT_EQ(window_->controller().activeProfile(), "Default");
    EXPECT_EQ(BoxItems(), QStringList{QStringLiteral("Default")});
}

TEST_F(ProfileWindowTest, TheFactoryRestoreSaysWhichProfileItResets) {
    MakeProfile("Games", 5);
    Open();
    const auto details = [this] {
        QString detail;
        QTimer::singleShot(0, [&detail] {
            for (int i = 0; i < 200; ++i) {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    detail = box->informativeText();
                    box->button(QMessageBox::Cancel)->click();
                    return;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        });
        Click("btn_restore_factory");
        return detail;
    };
    Choose("cbx_in_lv", 1);
    const QString games = details();
    EXPECT_TRUE(games.contains(QStringLiteral("\"Games\""))) << games.toStdString();
    EXPECT_TRUE(games.contains(QStringLiteral("other profiles"))) << games.toStdString();
    // Cancelled: the profile's lighting stays.
    EXPECT_EQ(GetLedEffectStore().sel, 5);
    // With one profile left the question is the one KeyDeck always asked.
    Choose("cbx_in_lv", 0);
    std::filesystem::remove_all(Folder("Games"));
    EXPECT_FALSE(details().contains(QStringLiteral("profile")));
}

TEST_F(ProfileWindowTest, TheActionsMenuEditsTheRulesAndTheWindowInFrontSwitches) {
    MakeProfile("Games", 5);
    SimForegroundWatcher* watcher = nullptr;
    watchForeground_ = [this, &watcher] {
        auto made = std::make_unique<SimForegroundWatcher>(dispatcher_);
        watcher = made.get();
        return ForegroundWatching{{ForegroundWatcherKind::X11, {}}, std::move(made)};
    };
    Open();
    ASSERT_NE(watcher, nullptr);
    const QString status = QStringLiteral("Following the window in front: X11");
    EXPECT_EQ(Find<QComboBox>("cbx_in_lv")->toolTip(), status);
    // A window seen in front is offered in the editor; without a rule nothing switches.
    watcher->Focus({7, "game", "/opt/game/game", "Game", "Level 1"});
    ASSERT_TRUE(PumpUntil([this] { return !window_->automation()->recentWindows().empty(); }));
    EXPECT_EQ(window_->controller().activeProfile(), "Default");

    QString shownStatus;
    bool accepted = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = nullptr;
        for (int i = 0; i < 200 && dialog == nullptr; ++i) {
            dialog = QApplication::activeModalWidget();
            if (dialog == nullptr || dialog->objectName() != QStringLiteral("ProfileRulesDlg")) {
                dialog = nullptr;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        }
        if (dialog == nullptr) return;
        const auto child = [dialog](const char* name) {
            return dialog->findChild<QWidget*>(QString::fromLatin1(name));
        };
        shownStatus = qobject_cast<QLabel*>(child("lbl_rules_watcher"))->text();
        qobject_cast<QComboBox*>(child("cbx_rule_match"))->setCurrentIndex(1);  // window class
        qobject_cast<QComboBox*>(child("cbx_rule_window"))->setCurrentIndex(1);
        qobject_cast<QComboBox*>(child("cbx_rule_profile"))
            ->setCurrentText(QStringLiteral("Games"));
        qobject_cast<QPushButton*>(child("btn_rule_add"))->click();
        qobject_cast<QPushButton*>(child("btn_rules_ok"))->click();
        accepted = true;
    });
    keyboard_.ClearReports();
    Trigger("act_profile_rules");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(shownStatus, status);
    const ProfileRules expected{{RuleMatch::WindowClass, "Game", "Games"}};
    EXPECT_EQ(LoadProfileRules(StoreFile("profile_rules.xml")).rules, expected);
    // The game is still in front: its profile applies at once, lighting included.
    EXPECT_EQ(window_->controller().activeProfile(), "Games");
    EXPECT_EQ(Find<QComboBox>("cbx_in_lv")->currentText(), QStringLiteral("Games"));
    EXPECT_EQ(Lighting(), (std::vector<Bytes>{MainReport(5), SideReport(0, 4)}));

    watcher->Focus({8, "editor", "/usr/bin/editor", "Editor", "notes"});
    ASSERT_TRUE(PumpUntil([this] { return window_->controller().activeProfile() == "Default"; }));
    // The tray's Profile submenu leads to the same editor.
    QMenu* tray = window_->profilePanel()->trayMenu();
    ASSERT_NE(tray, nullptr);
    emit tray->aboutToShow();
    EXPECT_NE(tray->findChild<QAction*>(QStringLiteral("act_profile_rules")), nullptr);

    // A rename carries the rules along; rules that cannot be saved are said.
    ASSERT_TRUE(window_->controller().SwitchProfile("Games").ok());
    const auto rulesFile = StoreFile("profile_rules.xml");
    std::filesystem::remove(rulesFile);
    std::filesystem::create_directory(rulesFile);
    QString warning;
    QTimer answer;  // the warning follows the name dialog, after its loop ended
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&warning] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    AnswerNextName(QStringLiteral("Play"));
    Trigger("act_profile_rename");
    EXPECT_EQ(window_->controller().activeProfile(), "Play");
    EXPECT_TRUE(warning.contains(QStringLiteral("profile_rules.xml"))) << warning.toStdString();
    EXPECT_EQ(window_->automation()->rules(),
              (ProfileRules{{RuleMatch::WindowClass, "Game", "Play"}}));
}

}  // namespace
}  // namespace keydeck
