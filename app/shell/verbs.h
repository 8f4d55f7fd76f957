#pragma once

#include "app/shell/bus/instance_bus.h"
#include "controller/command_line.h"

namespace keydeck {

struct PlatformServices;

// A verb of the command line: through the running instance, or, for the
// verbs that can, on the keyboard opened here. Prints its outcome and
// returns the exit code.
int RunVerb(const CommandLine& line, PlatformServices& platform);

// The verbs that open the keyboard themselves: the same settings, stores,
// reports and pacing as the program's window.
VerbOutcome RunVerbHere(const CommandLine& line, PlatformServices& platform);

}  // namespace keydeck
