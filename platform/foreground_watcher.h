#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatcher.h"
#include "platform/foreground_window.h"
#include "platform/program_directories.h"

namespace keydeck {

// Called on the dispatcher's thread with each window that comes to the front.
using ForegroundCallback = std::function<void(const ForegroundWindow&)>;

// Follows which window is in front. Start reports the current window (when the
// system tells) and then every change; after Stop, or once the watcher is
// gone, the callback is not called again. KeyDeck's own windows are passed
// over: opening its window to look at the profile must not change it.
class IForegroundWatcher {
public:
    virtual ~IForegroundWatcher() = default;
    // False when the session cannot be watched; error() says why.
    virtual bool Start(ForegroundCallback onChange) = 0;
    virtual void Stop() = 0;
    // "X11", "sway", "Windows", "KWin": shown in the window.
    virtual std::string name() const = 0;
    // Why Start failed or why watching stopped; empty when all is well.
    virtual std::string error() const = 0;
};

enum class ForegroundWatcherKind { None, Windows, X11, Sway, KWin };

// The watcher for a session; `reason` says why there is none.
struct ForegroundWatcherChoice {
    ForegroundWatcherKind kind = ForegroundWatcherKind::None;
    std::string reason;
    friend bool operator==(const ForegroundWatcherChoice&,
                           const ForegroundWatcherChoice&) = default;
};

// Picks the watcher from the session's environment (XDG_SESSION_TYPE,
// WAYLAND_DISPLAY, SWAYSOCK, DISPLAY, XDG_CURRENT_DESKTOP). On Windows there is
// always the one watcher.
ForegroundWatcherChoice ChooseForegroundWatcher(const EnvLookup& env, bool windowsPlatform);

// "X11", "sway", "Windows", "KWin"; empty for None.
std::string ForegroundWatcherName(ForegroundWatcherKind kind);

// The backend's watcher of that kind; null when this build has none.
std::unique_ptr<IForegroundWatcher> CreateForegroundWatcher(ForegroundWatcherKind kind,
                                                            IDispatcher& dispatcher,
                                                            const EnvLookup& env);

// Carries a watcher thread's reports to the dispatcher's thread and drops the
// ones still queued once the watcher has stopped.
class ForegroundDelivery {
public:
    explicit ForegroundDelivery(IDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    ~ForegroundDelivery() { Close(); }
    ForegroundDelivery(const ForegroundDelivery&) = delete;
    ForegroundDelivery& operator=(const ForegroundDelivery&) = delete;

    void Open(ForegroundCallback callback);
    void Close();
    // From any thread; never blocks.
    void Deliver(ForegroundWindow window);

private:
    struct Target {
        std::atomic<bool> open{true};
        ForegroundCallback callback;
    };
    IDispatcher& dispatcher_;
    std::shared_ptr<Target>
        target_;  // set and reset on the owner's thread before/after the watcher thread runs
};

}  // namespace keydeck
