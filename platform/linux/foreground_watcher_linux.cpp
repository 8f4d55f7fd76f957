#include "platform/foreground_watcher.h"
#include "platform/linux/foreground_watcher_sway.h"
#include "platform/linux/foreground_watcher_x11.h"

namespace keydeck {

std::unique_ptr<IForegroundWatcher> CreateForegroundWatcher(ForegroundWatcherKind kind,
                                                            IDispatcher& dispatcher,
                                                            const EnvLookup& env) {
    auto get = [&](const char* name) {
        auto value = env ? env(name) : std::nullopt;
        return value ? *value : std::string{};
    };
    switch (kind) {
        case ForegroundWatcherKind::X11:
            return CreateX11ForegroundWatcher(dispatcher, get("DISPLAY"));
        case ForegroundWatcherKind::Sway:
            return CreateSwayForegroundWatcher(dispatcher, get("SWAYSOCK"));
        // KWin reports over the session bus, which the Qt layer serves:
        // app/kwin_watcher's CreateKWinForegroundWatcher.
        case ForegroundWatcherKind::KWin:
        case ForegroundWatcherKind::Windows:
        case ForegroundWatcherKind::None:
            break;
    }
    return nullptr;
}

}  // namespace keydeck
