#include "controller/instance_verbs.h"

#include "controller/controller_observer.h"
#include "controller/keyboard_controller.h"
#include "stores/key_assignment_store.h"

namespace keydeck {

namespace {

// Collects what the controller reports while one verb runs.
class OutcomeObserver final : public IControllerObserver {
public:
    explicit OutcomeObserver(KeyboardController& controller) : controller_(controller) {
        controller_.AddObserver(this);
    }
    ~OutcomeObserver() override { controller_.RemoveObserver(this); }
    OutcomeObserver(const OutcomeObserver&) = delete;
    OutcomeObserver& operator=(const OutcomeObserver&) = delete;

    void OnStoreSaveFailed(StoreKind, const std::filesystem::path& file) override {
        failures += "keydeck: could not save " + file.string() + "\n";
    }
    void OnReportRefused(ReportKind) override { refused = true; }

    std::string failures;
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

std::optional<VerbOutcome> CheckVerbValues(const CommandLine& line) {
    std::optional<std::string> why;
    if (line.verb == Verb::kLighting) why = CheckMainLighting(line.effect, line.values);
    if (line.verb == Verb::kSide) why = CheckSideLight(line.mode, line.level);
    if (!why) return std::nullopt;
    return VerbOutcome{kExitUsage, {}, "keydeck: " + *why + "\n"};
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
    OutcomeObserver observer(controller);
    if (line.verb == Verb::kLighting) {
        controller.SetMainLighting(line.effect, line.values);
    } else {
        controller.SetSideLight(line.mode, line.level);
    }
    const StatusReport status = ReadStatus(controller, running);
    VerbOutcome outcome;
    if (line.json) outcome.out = FormatStatus(status, true);
    outcome.err = observer.failures;
    if (!observer.failures.empty() || observer.refused) {
        outcome.exitCode = kExitFailed;
        if (observer.refused) outcome.err += "keydeck: the keyboard did not take the report\n";
    } else if (!status.connected) {
        outcome.exitCode = kExitNotConnected;
        outcome.err += "keydeck: stored; no keyboard is connected\n";
    }
    return outcome;
}

}  // namespace keydeck
