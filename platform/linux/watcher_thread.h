#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foreground_watcher.h"
#include "platform/linux/posix_util.h"

namespace keydeck {

// A foreground watcher's own thread and what crosses it: the delivery of its
// reports and the descriptor that wakes it to stop. The thread's body polls
// `wakeFd` beside its own socket and returns as soon as it is readable. Once
// Stop returns (or the object is gone) the thread has ended and no report of
// it reaches the callback.
class WatcherThread {
public:
    using Body = std::function<void(int wakeFd)>;

    explicit WatcherThread(IDispatcher& dispatcher) : delivery_(dispatcher) {}
    ~WatcherThread() { Stop(); }
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;

    // Stops a thread still running, then runs `body` on a new one with reports
    // going to `onChange`. False, with nothing started, when there is no
    // descriptor to wake it with.
    bool Start(ForegroundCallback onChange, Body body);
    void Stop();
    // From the body; never blocks.
    void Deliver(ForegroundWindow window) { delivery_.Deliver(std::move(window)); }

private:
    ForegroundDelivery delivery_;
    UniqueFd wake_;
    std::thread thread_;
};

// Why a watcher failed: written by its thread, read by the window's.
class WatcherError {
public:
    void Set(std::string text);
    std::string Get() const;

private:
    mutable std::mutex mutex_;
    std::string text_;  // guarded by mutex_
};

}  // namespace keydeck
