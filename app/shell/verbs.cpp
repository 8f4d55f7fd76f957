#include "app/shell/verbs.h"

#include <cstdio>

#include "app/shell/startup.h"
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

// Collects what the one-off controller reports.
class OutcomeObserver final : public IControllerObserver {
public:
    void OnStoreSaveFailed(StoreKind, const std::filesystem::path& file) override {
        failures += "keydeck: could not save " + file.string() + "\n";
    }
    void OnReportRefused(ReportKind) override { refused = true; }
    std::string failures;
    bool refused = false;
};

void Print(const VerbOutcome& outcome) {
    std::fputs(outcome.out.c_str(), stdout);
    std::fputs(outcome.err.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

VerbOutcome RunVerbHere(const CommandLine& line, PlatformServices& platform) {
    if (line.verb == Verb::kLighting) {
        if (const auto why = CheckMainLighting(line.effect, line.values)) {
            return {kExitUsage, {}, "keydeck: " + *why + "\n"};
        }
    } else if (line.verb == Verb::kSide) {
        if (const auto why = CheckSideLight(line.mode, line.level)) {
            return {kExitUsage, {}, "keydeck: " + *why + "\n"};
        }
    }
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
    KeyboardController controller(ControllerPlatform{platform.hid, dispatcher, platform.injector,
                                                     platform.launcher, platform.workstation, clock,
                                                     SleepFor, refusals});
    OutcomeObserver observer;
    controller.AddObserver(&observer);
    controller.OpenKeyboard();
    controller.TakeAccessRefusals();
    if (line.verb == Verb::kLighting) {
        controller.SetMainLighting(line.effect, line.values);
    } else if (line.verb == Verb::kSide) {
        controller.SetSideLight(line.mode, line.level);
    }
    StatusReport status;
    status.connected = controller.connected();
    status.firmware = FirmwareVersionString(controller.firmwareVersion());
    status.effect = controller.effect();
    status.sideMode = controller.sideMode();
    for (const AccessRefusal& refusal : controller.accessRefusals()) {
        status.accessProblems.emplace_back(AccessRefusalMessage(refusal));
    }
    VerbOutcome outcome;
    const bool change = line.verb != Verb::kStatus;
    if (!change || line.json) outcome.out = FormatStatus(status, line.json);
    outcome.err = observer.failures;
    if (!observer.failures.empty() || observer.refused) {
        outcome.exitCode = kExitFailed;
        if (observer.refused) outcome.err += "keydeck: the keyboard did not take the report\n";
    } else if (change && !status.connected) {
        outcome.exitCode = kExitNotConnected;
        outcome.err += "keydeck: stored; no keyboard is connected\n";
    }
    controller.RemoveObserver(&observer);
    return outcome;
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
