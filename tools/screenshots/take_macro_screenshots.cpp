// Renders the key assignment dialog, opened for one key of keydeck-demo's
// window, on each of its four pages in each interface language, without a
// display:
//   take_macro_screenshots <program dir holding uires> <output folder> [scale]

#include <QTabWidget>

#include "platform/sim/sim_keyboard.h"
#include "stores/key_names.h"
#include "stores/macro_store.h"
#include "tools/screenshots/stage.h"
#include "ui/macro_editor/macro_record_dlg.h"
#include "ui/widgets/coord_button_image.h"

namespace {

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
    using namespace keydeck;
    using namespace keydeck::screenshots;
    auto arguments = Arguments::Parse(argc, argv);
    if (!arguments) return 2;
    QApplication app(argc, argv);
    Stage stage(app, std::move(*arguments));
    if (!stage.Load()) return 1;
    SampleLibrary(GetMacroStore());
    SimKeyboard keyboard;
    CMainDlg window(stage.layouts, stage.context, stage.translators, stage.resources.StringAt(0),
                    stage.Platform(keyboard));
    if (!window.Create()) return 1;
    window.Initialise();
    auto* image = window.findChild<CoordButtonImage*>(QStringLiteral("img_keyboard"));
    if (image == nullptr) return 1;
    const std::map<int, QString> keys{{0x43, QStringLiteral("C")}};
    MacroRecordDlg dialog(GetMacroStore(), *image, keys, &window);
    if (!dialog.Create(stage.layouts)) return 1;
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tab_macro_mode_selection"));
    if (tabs == nullptr) return 1;
    for (const bool chinese : {false, true}) {
        if (!window.SetLanguage(chinese)) return 1;
        Settle();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            Settle();
            if (!stage.Save(dialog.grab(), QStringLiteral("macro_page%1").arg(page), chinese))
                return 1;
        }
    }
    return 0;
}
