#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatcher.h"

namespace keydeck {

// Runs posted work on the thread of `context` (the UI thread). The work waits
// in a queue of its own under a standard mutex, and Qt's event loop is only
// asked to drain it: a hand-off the thread checkers can follow, and work still
// queued when the dispatcher goes is dropped rather than run against it.
class QtDispatcher final : public IDispatcher {
public:
    explicit QtDispatcher(QObject* context);
    ~QtDispatcher() override;
    QtDispatcher(const QtDispatcher&) = delete;
    QtDispatcher& operator=(const QtDispatcher&) = delete;

    void Post(std::function<void()> fn) override;
    bool CallAndWait(std::function<void()> fn, std::chrono::milliseconds timeout) override;
    bool IsUiThread() const override;

private:
    void RunQueued();

    std::unique_ptr<QObject> waker_;  // lives on the UI thread; receives the drain calls
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool wakePending_ = false;
};

}  // namespace keydeck
