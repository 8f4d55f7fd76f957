#pragma once

#include <memory>
#include <string>

#include "platform/foreground_watcher.h"

namespace keydeck {

// The KDE Plasma (Wayland) watcher. It lives on the thread of the Qt event loop
// that serves the session bus; KWin's calls arrive there.
std::unique_ptr<IForegroundWatcher> CreateKWinForegroundWatcher(IDispatcher& dispatcher);

// The KWin script that reports the active window to `service` (a bus name) at
// `path`: the window's class, caption, process id and KWin's id for it.
std::string KWinReportScript(const std::string& service, const std::string& path);

}  // namespace keydeck
