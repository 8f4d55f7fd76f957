#include "controller/instance_verbs.h"

#include "controller/controller_observer.h"
#include "controller/keyboard_controller.h"
#include "platform/text.h"
#include "stores/key_assignment_store.h"

namespace keydeck {

namespace {

// Hears whether the keyboard refused a report while one change is made.
class RefusalObserver final : public IControllerObserver {
public:
    explicit RefusalObserver(KeyboardController& controller) : controller_(controller) {
        controller_.AddObserver(this);
    }
    ~RefusalObserver() override { controller_.RemoveObserver(this); }
    RefusalObserver(const RefusalObserver&) = delete;
    RefusalObserver& operator=(const RefusalObserver&) = delete;

    void OnReportRefused(ReportKind) override { refused = true; }
    bool refused = false;

private:
    KeyboardController& controller_;
};

VerbOutcome Assignments(bool json) {
    std::vector<AssignmentLine> lines;
    for (const KeyRecord& record : GetKeyAssignmentStore().records()) {
        lines.push_back({record.code, record.name, record.group});
    }
    return {kExitOk, FormatAssignments(lines, json), {}};
}

}  // namespace

std::optional<std::string> VerbValuesProblem(const CommandLine& line) {
    if (line.verb == Verb::kLighting) return CheckMainLighting(line.effect, line.values);
    if (line.verb == Verb::kSide) return CheckSideLight(line.mode, line.level);
    return std::nullopt;
}

std::optional<std::string> ProfileProblem(const KeyboardController& controller,
                                          const CommandLine& line) {
    if (line.verb != Verb::kProfile || line.listProfiles || line.profile == kNextProfile ||
        controller.profiles().Exists(line.profile)) {
        return std::nullopt;
    }
    return "No profile is named \"" + line.profile + "\".";
}

std::optional<VerbOutcome> CheckVerbValues(const CommandLine& line) {
    const std::optional<std::string> why = VerbValuesProblem(line);
    if (!why) return std::nullopt;
    return VerbOutcome{kExitUsage, {}, "keydeck: " + *why + "\n"};
}

ChangeResult ApplyChange(KeyboardController& controller, const CommandLine& line) {
    RefusalObserver observer(controller);
    StoreKind store = StoreKind::kLedEffects;
    if (line.verb == Verb::kLighting) {
        controller.SetMainLighting(line.effect, line.values);
    } else if (line.verb == Verb::kSide) {
        controller.SetSideLight(line.mode, line.level);
        store = StoreKind::kSideLight;
    } else if (line.verb == Verb::kProfile) {
        controller.SwitchProfile(line.profile);
    }
    ChangeResult result;
    result.refused = observer.refused;
    // The window hears of a failing store once; each script's change is told.
    if (controller.saveFailing(store)) result.unsaved = StorePath(store);
    return result;
}

StatusReport ReadStatus(const KeyboardController& controller, bool running) {
    StatusReport status;
    status.running = running;
    status.connected = controller.connected();
    status.firmware = FirmwareVersionString(controller.firmwareVersion());
    status.effect = controller.effect();
    status.sideMode = controller.sideMode();
    for (const AccessRefusal& refusal : controller.accessRefusals()) {
        status.accessProblems.emplace_back(AccessRefusalMessage(refusal));
    }
    return status;
}

VerbOutcome RunVerbOn(KeyboardController& controller, const CommandLine& line,
                      const InstanceActions* instance) {
    const bool running = instance != nullptr;
    if (auto refused = CheckVerbValues(line)) return *refused;
    switch (line.verb) {
        case Verb::kStatus:
            return {kExitOk, FormatStatus(ReadStatus(controller, running), line.json), {}};
        case Verb::kLighting:
        case Verb::kSide:
            break;
        case Verb::kProfile:
            if (line.listProfiles) {
                return {
                    kExitOk,
                    FormatProfiles(controller.Profiles(), controller.activeProfile(), line.json),
                    {}};
            }
            if (const auto why = ProfileProblem(controller, line)) {
                return {kExitUsage, {}, "keydeck: " + *why + "\n"};
            }
            break;
        case Verb::kShow:
        case Verb::kQuit:
        case Verb::kAssignments:
            if (!running) return {kExitNotRunning, {}, "keydeck: KeyDeck is not running.\n"};
            if (line.verb == Verb::kAssignments) return Assignments(line.json);
            if (const auto& action = line.verb == Verb::kShow ? instance->show : instance->quit) {
                action();
            }
            return {};
    }

    // A change: what it left behind, and whether a keyboard took it.
    const ChangeResult change = ApplyChange(controller, line);
    const StatusReport status = ReadStatus(controller, running);
    VerbOutcome outcome;
    if (line.json) outcome.out = FormatStatus(status, true);
    if (change.unsaved)
        outcome.err += "keydeck: could not save " + PathToUtf8(*change.unsaved) + "\n";
    if (change.unsaved || change.refused) {
        outcome.exitCode = kExitFailed;
        if (change.refused) outcome.err += "keydeck: the keyboard did not take the report\n";
    } else if (!status.connected) {
        outcome.exitCode = kExitNotConnected;
        outcome.err += "keydeck: stored; no keyboard is connected\n";
    }
    return outcome;
}

}  // namespace keydeck
