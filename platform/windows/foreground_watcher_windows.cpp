#include "platform/foreground_watcher.h"

namespace keydeck {

std::unique_ptr<IForegroundWatcher> CreateForegroundWatcher(ForegroundWatcherKind, IDispatcher&,
                                                            const EnvLookup&) {
    return nullptr;
}

}  // namespace keydeck
