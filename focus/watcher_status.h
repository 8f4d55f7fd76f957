#pragma once

#include <string>

#include "platform/foreground_watcher.h"

namespace keydeck {

// The line the window shows about per-application switching: which watcher
// follows the window in front, or why none does.
std::string WatcherStatusLine(const ForegroundWatcherChoice& choice, bool started,
                              const std::string& error);

}  // namespace keydeck
