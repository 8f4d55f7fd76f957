#include "app/shell/startup.h"
#include "input/keyboard_hook.h"
#include "platform/hid_platform.h"
#include "platform/key_injector.h"
#include "platform/program_launcher.h"
#include "platform/workstation.h"

int main(int argc, char** argv) {
    using namespace keydeck;
    const auto hid = CreateSystemHidPlatform();
    const auto injector = CreateKeyInjector();
    const auto launcher = CreateProgramLauncher();
    const auto workstation = CreateWorkstation();
    PlatformServices platform{
        *hid, CreateSystemKeyboardHook, *injector, *launcher, *workstation, {}, {}, {}, {}};
    return RunKeyDeck(argc, argv, platform);
}
