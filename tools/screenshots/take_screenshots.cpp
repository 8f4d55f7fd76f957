// Renders the main window as keydeck-demo shows it (the simulated keyboard,
// firmware 1.2) in each interface language to PNG files, with the "more" menu
// and the restore question, and a window that was refused every device access
// (no udev rules), without a display:
//   take_screenshots <program dir holding uires> <output folder> [scale]

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "app/app_settings.h"
#include "platform/access_refusals.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "protocol/device_status.h"
#include "protocol/pacing.h"
#include "stores/key_assignment_store.h"
#include "ui/framework/layout_loader.h"
#include "ui/framework/qt_dispatcher.h"
#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"
#include "ui/framework/translator.h"
#include "ui/main_window/main_dlg.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// The window with a popup (menu, message box) painted where it stands.
QPixmap WithPopup(QWidget& window, QWidget& popup) {
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    painter.drawPixmap(window.mapFromGlobal(popup.mapToGlobal(QPoint(0, 0))), popup.grab());
    return shot;
}

void Settle() {
    // The window puts its own texts back once the layout has retranslated.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program dir> <output folder> [scale]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path programDir = argv[1];
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    if (argc > 3) qputenv("QT_SCALE_FACTOR", argv[3]);
    QApplication app(argc, argv);
    using namespace keydeck;
    ResourceIndex resources;
    if (!resources.Load(programDir / "uires")) return 1;
    GetAppSettings().LoadFrom(programDir / "config.xml");
    // One assigned key, so the picture shows a mark. The stores have no files
    // here: nothing is written.
    GetKeyAssignmentStore().Upsert(KeyRecord{0x70, AssignmentType::Key, 0, "F1", "Copy", {}});
    WidgetRegistry registry;
    RegisterProgramWidgets(registry);
    Timeline timeline;
    UiContext context{resources, timeline, programDir};
    TranslatorManager translators;
    const LayoutLoader loader(registry, context);
    SimKeyboard::Config config;
    config.firmwareVersion = 0x0102;  // as keydeck-demo
    SimKeyboard keyboard(config);
    QtDispatcher dispatcher(&app);
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    SteadyClock clock;
    CMainDlg window(
        loader, context, translators, resources.StringAt(0),
        MainDlgPlatform{
            keyboard, dispatcher, injector, launcher, workstation, clock, SleepFor, {}});
    if (!window.Create()) return 1;
    window.Initialise();
    window.show();
    const QString suffix = argc > 3 ? QStringLiteral("_x%1").arg(argv[3]) : QString();
    auto save = [&](const QPixmap& shot, const char* name, bool chinese) {
        const QString file = QDir(outDir).filePath(
            QStringLiteral("%1_%2%3.png").arg(QLatin1String(name), chinese ? "cn" : "en", suffix));
        if (!shot.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        return true;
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
    CMainDlg refused(loader, context, translators, resources.StringAt(0),
                     MainDlgPlatform{refusedKeyboard,
                                     dispatcher,
                                     injector,
                                     launcher,
                                     workstation,
                                     clock,
                                     SleepFor,
                                     {},
                                     refusals});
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
