#include "ui/layouts/compiled_layouts.h"

// Made at build time from uires/layout/*.ui (ui/CMakeLists.txt).
#include "macro_theme.h"
#include "main_theme.h"
#include "ui_macro.h"
#include "ui_main.h"

namespace keydeck {
namespace {

template <class Form>
std::unique_ptr<ILayoutForm> MakeForm() {
    return std::make_unique<UicLayoutForm<Form>>();
}

constexpr CompiledLayout kLayouts[] = {
    {u"LAYOUT:XML_MAINWND", layout_themes::kMainTheme, MakeForm<Ui::MainWindow>},
    {u"LAYOUT:macro", layout_themes::kMacroTheme, MakeForm<Ui::MacroDialog>},
};

}  // namespace

std::span<const CompiledLayout> CompiledLayouts() {
    return kLayouts;
}

}  // namespace keydeck
