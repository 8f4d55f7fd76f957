// KeyDeck with the system's real keyboard hook and key injector beside the
// simulated keyboard: the hook acts only while a keyboard is connected, so
// this is how the key path runs end to end where no keyboard is plugged in.
// Every report that reaches the simulated keyboard goes to standard output.
#include <cstdio>

#include "app/shell/demo_panel.h"
#include "app/shell/startup.h"
#include "platform/key_injector.h"
#include "platform/keyboard_hook_platform.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "ui/main_window/main_dlg.h"

int main(int argc, char** argv) {
    using namespace keydeck;
    SimKeyboard keyboard(SimKeyboard::Config{});
    const auto injector = CreateKeyInjector();
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    PlatformServices platform{keyboard,
                              CreateSystemKeyboardHook,
                              *injector,
                              launcher,
                              workstation,
                              [&keyboard](CMainDlg& window, IDispatcher&) {
                                  // Echoes the reports; owned by the window.
                                  new DemoPanel(keyboard, stdout, &window);
                              },
                              {}};
    return RunKeyDeck(argc, argv, platform);
}
