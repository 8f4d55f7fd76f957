#include <cstdlib>

#include "app/kwin_watcher/kwin_foreground_watcher.h"
#include "app/shell/foreground_watching.h"

namespace keydeck {

ForegroundWatching WatchSessionForeground(IDispatcher& dispatcher) {
    const EnvLookup env = [](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return std::string(value);
        return std::nullopt;
    };
    ForegroundWatching watching;
    watching.choice = ChooseForegroundWatcher(env, false);
    // KWin reports over the session bus, which only this layer serves.
    watching.watcher = watching.choice.kind == ForegroundWatcherKind::KWin
                           ? CreateKWinForegroundWatcher(dispatcher)
                           : CreateForegroundWatcher(watching.choice.kind, dispatcher, env);
    return watching;
}

}  // namespace keydeck
