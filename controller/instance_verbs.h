#pragma once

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

// The usage error of a verb with a value out of range; none when it can run.
std::optional<VerbOutcome> CheckVerbValues(const CommandLine& line);

// Runs a verb against `controller` on its thread, as the window would make
// the change: checked, stored, sent, and what failed told. With `instance`
// null the verb runs in a process of its own (no window: show, quit and
// assignments are not there); otherwise it is the running instance's.
VerbOutcome RunVerbOn(KeyboardController& controller, const CommandLine& line,
                      const InstanceActions* instance);

}  // namespace keydeck
