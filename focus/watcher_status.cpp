#include "focus/watcher_status.h"

namespace keydeck {

std::string WatcherStatusLine(const ForegroundWatcherChoice& choice, bool started,
                              const std::string& error) {
    const std::string name = ForegroundWatcherName(choice.kind);
    if (name.empty()) {
        return choice.reason.empty() ? "Per-application switching is not available here."
                                     : choice.reason;
    }
    if (started) return "Following the window in front: " + name;
    std::string line =
        "Per-application switching is not available: the " + name + " watcher could not start";
    return error.empty() ? line + "." : line + " (" + error + ").";
}

}  // namespace keydeck
