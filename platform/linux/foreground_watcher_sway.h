#pragma once

#include <memory>
#include <string>

#include "platform/foreground_watcher.h"

namespace keydeck {

// Follows the focus events of sway (or another compositor with its IPC) on the
// socket `socketPath`, on a thread of its own.
std::unique_ptr<IForegroundWatcher> CreateSwayForegroundWatcher(IDispatcher& dispatcher,
                                                                std::string socketPath);

}  // namespace keydeck
