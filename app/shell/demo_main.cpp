// keydeck-demo: KeyDeck itself on the simulated keyboard (firmware 1.2; the
// factory restore makes it drop off and come back), with simulated key input,
// so every job can be tried without the hardware. Every report that reaches
// the keyboard is written to standard output.
#include <QPointer>
#include <cstdio>

#include "app/shell/demo_panel.h"
#include "app/shell/startup.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "ui/main_window/main_dlg.h"

int main(int argc, char** argv) {
    using namespace keydeck;
    SimKeyboard::Config config;
    config.firmwareVersion = 0x0102;
    config.restoreOffTime = std::chrono::milliseconds(1500);  // long enough to see
    SimKeyboard keyboard(config);
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    SimKeyboardHook* hook = nullptr;  // owned by the hook module once installed
    bool windowShown = false;
    PlatformServices platform{
        keyboard,
        [&hook] {
            auto made = std::make_unique<SimKeyboardHook>();
            hook = made.get();
            return made;
        },
        injector,
        launcher,
        workstation,
        [&](CMainDlg& window, IDispatcher&) {
            // A window of its own, so that the key assignment dialog, modal to
            // the main window, leaves it usable; it goes with the main window.
            auto* panel =
                new DemoPanel(keyboard, stdout, nullptr, DemoInput{hook, &injector, &launcher});
            QObject::connect(&window, &QObject::destroyed,
                             [panel = QPointer<DemoPanel>(panel)] { delete panel.data(); });
            panel->show();
            windowShown = true;
        },
        {},
        [] { return std::make_unique<SimLoginStart>(); },
        "-demo"};
    const int result = RunKeyDeck(argc, argv, platform);
    // A verb run here without a window: what reached the keyboard, all the same.
    if (!windowShown) {
        for (const auto& report : keyboard.Reports()) {
            const std::string line = DemoReportLine(report);
            if (!line.empty()) std::fprintf(stdout, "%s\n", line.c_str());
        }
    }
    return result;
}
