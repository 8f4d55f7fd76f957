// keydeck-demo: KeyDeck itself on the simulated keyboard (firmware 1.2; the
// factory restore makes it drop off and come back), with simulated key input,
// so every job can be tried without the hardware. Every report that reaches
// the keyboard is written to standard output.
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
    bool windowShown = false;
    PlatformServices platform{keyboard,
                              [] { return std::make_unique<SimKeyboardHook>(); },
                              injector,
                              launcher,
                              workstation,
                              [&keyboard, &windowShown](CMainDlg& window, IDispatcher&) {
                                  // Owned by the main window, which it follows.
                                  (new DemoPanel(keyboard, stdout, &window))->show();
                                  windowShown = true;
                              },
                              {},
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
