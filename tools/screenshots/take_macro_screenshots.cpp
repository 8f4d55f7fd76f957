// Renders the key assignment dialog, opened for one key of keydeck-demo's
// window, on each of its four pages in each interface language, without a
// display:
//   take_macro_screenshots <program dir holding uires> <output folder> [scale]

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

#include "app/app_settings.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "protocol/pacing.h"
#include "stores/key_names.h"
#include "stores/macro_store.h"
#include "ui/framework/layout_loader.h"
#include "ui/framework/qt_dispatcher.h"
#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"
#include "ui/framework/translator.h"
#include "ui/macro_editor/macro_record_dlg.h"
#include "ui/main_window/main_dlg.h"
#include "ui/widgets/coord_button_image.h"
#include "ui/widgets/widget_kinds.h"

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A small library as a user might have recorded it. The store has no file
// here: nothing is written.
void SampleLibrary(keydeck::MacroStore& store) {
    using keydeck::MacroStep;
    auto step = [](int32_t vk, int32_t state, int32_t delay) {
        const auto name = keydeck::LookupKeyName(static_cast<uint32_t>(vk), false);
        return MacroStep{vk, state, delay, name ? std::string(*name) : std::string()};
    };
    store.AddGroup();
    store.AddGroup();
    store.GetGroup(0)->name = "Greeting";
    store.GetGroup(0)->steps = {step(0x48, 0, 42), step(0x48, 1, 61), step(0x49, 0, 38),
                                step(0x49, 1, 0)};
    store.GetGroup(1)->steps = {step(0xA2, 0, 10), step(0x53, 0, 10), step(0x53, 1, 10),
                                step(0xA2, 1, 0)};
    store.config.group = 0;
    store.config.mode = 1;
    store.config.delay = 50;
    store.config.repeat = 1;
    store.config.skcode = 0x42;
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
    SampleLibrary(GetMacroStore());
    WidgetRegistry registry;
    RegisterProgramWidgets(registry);
    Timeline timeline;
    UiContext context{resources, timeline, programDir};
    TranslatorManager translators;
    const LayoutLoader loader(registry, context);
    SimKeyboard keyboard;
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
    auto* image = window.findChild<CoordButtonImage*>(QStringLiteral("img_keyboard"));
    if (image == nullptr) return 1;
    const std::map<uint8_t, QString> keys{{0x43, QStringLiteral("C")}};
    MacroRecordDlg dialog(GetMacroStore(), *image, keys, &window);
    if (!dialog.Create(loader)) return 1;
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tab_macro_mode_selection"));
    if (tabs == nullptr) return 1;
    const QString suffix = argc > 3 ? QStringLiteral("_x%1").arg(argv[3]) : QString();
    for (const bool chinese : {false, true}) {
        if (!window.SetLanguage(chinese)) return 1;
        Settle();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            Settle();
            const QString file = QDir(outDir).filePath(QStringLiteral("macro_page%1_%2%3.png")
                                                           .arg(page)
                                                           .arg(chinese ? "cn" : "en", suffix));
            if (!dialog.grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
