#include "app/shell/verbs.h"

#include <cstdio>

#include "app/shell/startup.h"
#include "controller/instance_verbs.h"
#include "controller/keyboard_controller.h"
#include "platform/dispatcher.h"
#include "platform/hid_diagnostics.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/side_light_store.h"

namespace keydeck {

namespace {

void Print(const VerbOutcome& outcome) {
    std::fputs(outcome.out.c_str(), stdout);
    std::fputs(outcome.err.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

VerbOutcome RunVerbHere(const CommandLine& line, PlatformServices& platform) {
    // A value out of range opens nothing.
    if (auto refused = CheckVerbValues(line)) return *refused;
    // Standard output carries the verb's answer alone (a script reads it).
    const ScopedHidLogSink diagnostics(
        [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); });
    const ProgramDirectories dirs = platform.directories.value_or(GetProgramDirectories());
    GetAppSettings().LoadFrom(dirs.SettingsFile());
    GetMacroStore().Load(dirs.StoreFile("macro.xml"));
    GetKeyAssignmentStore().Load(dirs.StoreFile("record.xml"));
    GetSideLightStore().Load(dirs.StoreFile("sidemodel.xml"));
    GetLedEffectStore().Load(dirs.StoreFile("ledeffect.xml"));

    QueueDispatcher dispatcher;
    dispatcher.BindToCurrentThread();
    SteadyClock clock;
    AccessRefusals& refusals = GetAccessRefusals();
    ControllerPlatform controllerPlatform{
        platform.hid,         dispatcher, platform.injector, platform.launcher,
        platform.workstation, clock,      SleepFor,          refusals};
    controllerPlatform.profiles = ProfileLibrary(dirs.stores);
    controllerPlatform.preferencesFile = dirs.StoreFile("preferences.xml");
    // The active profile's stores replace the default ones loaded above.
    KeyboardController controller(std::move(controllerPlatform));
    // Listing the profiles needs no keyboard.
    if (line.verb != Verb::kProfile || !line.listProfiles) controller.OpenKeyboard();
    controller.TakeAccessRefusals();
    return RunVerbOn(controller, line, nullptr);
}

int RunVerb(const CommandLine& line, PlatformServices& platform) {
    VerbOutcome outcome;
    auto client = ConnectToInstance();
    if (client->Running()) {
        outcome = client->Run(line);
    } else if (RunsWithoutInstance(line.verb)) {
        outcome = RunVerbHere(line, platform);
    } else {
        outcome = {kExitNotRunning, {}, "keydeck: KeyDeck is not running.\n"};
    }
    Print(outcome);
    return outcome.exitCode;
}

}  // namespace keydeck
