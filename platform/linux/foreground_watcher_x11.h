#pragma once

#include <memory>
#include <string>

#include "platform/foreground_watcher.h"

namespace keydeck {

// Follows the EWMH _NET_ACTIVE_WINDOW of the root window on a connection of its
// own, on a thread of its own: the X server's pace never reaches the key path
// or the window.
std::unique_ptr<IForegroundWatcher> CreateX11ForegroundWatcher(IDispatcher& dispatcher,
                                                               std::string display);

}  // namespace keydeck
