#include "controller/instance_verbs.h"

#include "controller/controller_observer.h"
#include "controller/keyboard_controller.h"
#include "platform/text.h"
#include "stores/key_assignment_store.h"

namespace keydeck {

namespace {

// Collects what the controller reports while one change is made.
class ChangeObserver final : public IControllerObserver {
public:
    explicit ChangeObserver(KeyboardController& controller) : controller_(controller) {
        controller_.AddObserver(this);
    }
    ~ChangeObserver() override { controller_.RemoveObserver(this); }
    ChangeObserver(const ChangeObserver&) = delete;
    ChangeObserver& operator=(const ChangeObserver&) = delete;

    void OnStoreSaveFailed(StoreKind, const std::filesystem::path& file) override {
        result.unsaved.push_back(file);
    }
    void OnReportRefused(ReportKind) override { result.refused = true; }

    ChangeResult result;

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

std::optional<VerbOutcome> CheckVerbValues(const CommandLine& line) {
    const std::optional<std::string> why = VerbValuesProblem(line);
    if (!why) return std::nullopt;
    return VerbOutcome{kExitUsage, {}, "keydeck: " + *why + "\n"};
}

ChangeResult ApplyChange(KeyboardController& controller, const CommandLine& line) {
    ChangeObserver observer(controller);
    if (line.verb == Verb::kLighting) {
        controller.SetMainLighting(line.effect, line.values);
    } else if (line.verb == Verb::kSide) {
        controller.SetSideLight(line.mode, line.level);
    }
    return observer.result;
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
    const ChangeResult change = ApplyChange(controller, line);
    const StatusReport status = ReadStatus(controller, running);
    VerbOutcome outcome;
    if (line.json) outcome.out = FormatStatus(status, true);
    for (const std::filesystem::path& file : change.unsaved) {
        outcome.err += "keydeck: could not save " + PathToUtf8(file) + "\n";
    }
    if (!change.unsaved.empty() || change.refused) {
        outcome.exitCode = kExitFailed;
        if (change.refused) outcome.err += "keydeck: the keyboard did not take the report\n";
    } else if (!status.connected) {
        outcome.exitCode = kExitNotConnected;
        outcome.err += "keydeck: stored; no keyboard is connected\n";
    }
    return outcome;
}

}  // namespace keydeck
