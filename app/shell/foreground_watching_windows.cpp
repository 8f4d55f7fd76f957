#include "app/shell/foreground_watching.h"

namespace keydeck {

ForegroundWatching WatchSessionForeground(IDispatcher& dispatcher) {
    ForegroundWatching watching;
    watching.choice = ChooseForegroundWatcher({}, true);
    watching.watcher = CreateForegroundWatcher(watching.choice.kind, dispatcher, {});
    return watching;
}

}  // namespace keydeck
