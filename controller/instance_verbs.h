#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "controller/command_line.h"

namespace keydeck {

class KeyboardController;

// What a running instance does beside its controller.
struct InstanceActions {
    std::function<void()> show;  // the window restored and raised
    std::function<void()> quit;  // the program ends
};

// A verb's outcome: the exit code and what to print on each stream.
struct VerbOutcome {
    int exitCode = kExitOk;
    std::string out;
    std::string err;

    friend bool operator==(const VerbOutcome&, const VerbOutcome&) = default;
};

// The controller's state as `keydeck status` shows it.
StatusReport ReadStatus(const KeyboardController& controller, bool running);

// Why a verb's values cannot be taken (one out of range); none when they can.
std::optional<std::string> VerbValuesProblem(const CommandLine& line);
// Why a profile verb cannot be run (no profile of that name); none when it can.
std::optional<std::string> ProfileProblem(const KeyboardController& controller,
                                          const CommandLine& line);
// The same as the usage error the command line prints.
std::optional<VerbOutcome> CheckVerbValues(const CommandLine& line);

// What a lighting or side-light change left behind besides the stores in
// memory: the file that could not be saved (again, while it cannot be), and
// whether the keyboard refused the report.
struct ChangeResult {
    std::optional<std::filesystem::path> unsaved;
    bool refused = false;
};
// Makes the change `line` asks for (a lighting or side verb whose values
// CheckVerbValues took) as the window would: stored, saved and sent.
ChangeResult ApplyChange(KeyboardController& controller, const CommandLine& line);

// Runs a verb against `controller` on its thread, as the window would make
// the change: checked, stored, sent, and what failed told. With `instance`
// null the verb runs in a process of its own (no window: show, quit and
// assignments are not there); otherwise it is the running instance's.
VerbOutcome RunVerbOn(KeyboardController& controller, const CommandLine& line,
                      const InstanceActions* instance);

}  // namespace keydeck
