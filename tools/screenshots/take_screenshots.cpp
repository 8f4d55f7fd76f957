// Renders the main window as keydeck-demo shows it (the simulated keyboard,
// firmware 1.2) in each interface language to PNG files, with the "more" menu
// and the restore question, the keyboard focus on a key of the picture and on
// a slider, and a window that was refused every device access
// (no udev rules), and the profile menu and the rules of switching by
// application, without a display:
//   take_screenshots <program dir holding uires> <output folder> [scale]

#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "platform/access_refusals.h"
#include "platform/sim/sim_keyboard.h"
#include "protocol/device_status.h"
#include "stores/key_assignment_store.h"
#include "tools/screenshots/stage.h"
#include "ui/main_window/profile_panel.h"
#include "ui/profile_rules/profile_rules_dlg.h"
#include "ui/widgets/coord_button_image.h"

namespace {

// The window with a popup (menu, message box) painted where it stands.
QPixmap WithPopup(QWidget& window, QWidget& popup) {
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    painter.drawPixmap(window.mapFromGlobal(popup.mapToGlobal(QPoint(0, 0))), popup.grab());
    return shot;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace keydeck;
    using namespace keydeck::screenshots;
    auto arguments = Arguments::Parse(argc, argv);
    if (!arguments) return 2;
    QApplication app(argc, argv);
    Stage stage(app, std::move(*arguments));
    if (!stage.Load()) return 1;
    // One assigned key, so the picture shows a mark.
    GetKeyAssignmentStore().Upsert(KeyRecord{0x70, AssignmentType::Key, 0, "F1", "Copy", {}});
    SimKeyboard::Config config;
    config.firmwareVersion = 0x0102;  // as keydeck-demo
    SimKeyboard keyboard(config);
    // Two profiles beside "Default", in a folder that goes with the program.
    QTemporaryDir stores;
    if (!stores.isValid()) return 1;
    const std::filesystem::path storesDir = stores.path().toStdString();
    for (const char* name : {"Games", "Work"}) {
        std::filesystem::create_directories(storesDir / "profiles" / name);
    }
    MainDlgPlatform platform = stage.Platform(keyboard);
    platform.profiles = ProfileLibrary(storesDir);
    platform.watchForeground = [&stage] {
        return ForegroundWatching{{ForegroundWatcherKind::X11, {}},
                                  std::make_unique<SimForegroundWatcher>(stage.dispatcher)};
    };
    CMainDlg window(stage.layouts, stage.context, stage.translators, stage.resources.StringAt(0),
                    std::move(platform));
    if (!window.Create()) return 1;
    window.Initialise();
    window.show();
    auto save = [&stage](const QPixmap& shot, const char* name, bool chinese) {
        return stage.Save(shot, QLatin1String(name), chinese);
    };
    for (const bool chinese : {false, true}) {
        if (!window.SetLanguage(chinese)) return 1;
        Settle();
        if (!save(window.grab(), "main", chinese)) return 1;
        QMenu* more = window.ShowMoreMenu();
        if (more == nullptr) return 1;
        Settle();
        if (!save(WithPopup(window, *more), "more", chinese)) return 1;
        more->close();
        // The restore question as the window asks it.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                        Tr(QString::fromUtf8(kRestoreQuestionText.data(),
                                             static_cast<qsizetype>(kRestoreQuestionText.size()))),
                        QMessageBox::Ok | QMessageBox::Cancel, &window);
        box.show();
        Settle();
        box.move(window.geometry().center() - box.rect().center());
        Settle();
        if (!save(WithPopup(window, box), "restore", chinese)) return 1;
        box.close();
        // The profile box's "…" menu, open below its button.
        QMenu* profileMenu = window.profilePanel()->actionsMenu();
        auto* profileButton = window.findChild<QPushButton*>(QStringLiteral("btn_profile"));
        if (profileMenu == nullptr || profileButton == nullptr) return 1;
        profileMenu->popup(profileButton->mapToGlobal(QPoint(0, profileButton->height())));
        Settle();
        if (!save(WithPopup(window, *profileMenu), "profile_menu", chinese)) return 1;
        profileMenu->close();
        // The rules of switching by application, with a game seen in front lately.
        ProfileRulesDlg rules(
            &window,
            ProfileRules{{RuleMatch::WindowClass, "Game", "Games"},
                         {RuleMatch::Program, "soffice.bin", "Work"}},
            {QStringLiteral("Default"), QStringLiteral("Games"), QStringLiteral("Work")},
            {ForegroundWindow{1, "game", "/opt/game/game", "Game", "Level 1"},
             ForegroundWindow{2, "foot", "/usr/bin/foot", "foot", "~"}},
            Tr(QStringLiteral("Following the window in front: X11")));
        rules.show();
        Settle();
        if (!save(rules.grab(), "profile_rules", chinese)) return 1;
        rules.close();
    }
    // The keyboard focus on a key of the picture (F7) and on a slider, in
    // each language.
    auto* picture = window.findChild<CoordButtonImage*>(QStringLiteral("img_keyboard"));
    auto* slider = window.findChild<QSlider*>(QStringLiteral("bar_general_speed_1"));
    auto* lighting = window.findChild<QWidget*>(QStringLiteral("grp_lighting"));
    if (picture == nullptr || slider == nullptr || lighting == nullptr) return 1;
    auto area = [&window](QWidget* widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    QApplication::setActiveWindow(&window);
    for (const bool chinese : {false, true}) {
        if (!window.SetLanguage(chinese)) return 1;
        picture->setFocus(Qt::TabFocusReason);
        picture->FocusButtonByCode(0x76);
        Settle();
        if (!save(window.grab(area(picture)), "focus_key", chinese)) return 1;
        slider->setFocus(Qt::TabFocusReason);
        Settle();
        if (!save(window.grab(area(lighting)), "focus_slider", chinese)) return 1;
    }
    window.close();

    // A start without the udev rules: the keyboard is there but may not be
    // opened, and the hook and the output keyboard were refused before the
    // window was built.
    SimKeyboard refusedKeyboard(config);
    refusedKeyboard.SetRefuseOpen(true);
    AccessRefusals refusals;
    refusals.Record(DeviceAccess::kKeyboards, "/dev/input/event3");
    refusals.Record(DeviceAccess::kKeyOutput, "/dev/uinput");
    refusals.Record(DeviceAccess::kKeyboard, "/dev/hidraw2");
    CMainDlg refused(stage.layouts, stage.context, stage.translators, stage.resources.StringAt(0),
                     stage.Platform(refusedKeyboard, refusals));
    if (!refused.Create()) return 1;
    refused.Initialise();
    refused.show();
    for (const bool chinese : {false, true}) {
        if (!refused.SetLanguage(chinese)) return 1;
        Settle();
        if (!save(refused.grab(), "access", chinese)) return 1;
    }
    return 0;
}
