#include "ui/framework/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <condition_variable>
#include <utility>

namespace keydeck {

namespace {

// Drains the queue when its wake-up event arrives. The event is made and
// delivered by Qt alone and carries nothing, so no memory of KeyDeck's own
// crosses threads through Qt's event queue, whose locks the thread checker
// cannot see.
class Waker final : public QObject {
public:
    explicit Waker(std::function<void()> drain) : drain_(std::move(drain)) {}

protected:
    void customEvent(QEvent*) override { drain_(); }

private:
    std::function<void()> drain_;
};

}  // namespace

QtDispatcher::QtDispatcher(QObject* context) {
    if (context == nullptr) return;
    waker_ = std::make_unique<Waker>([this] { RunQueued(); });
    waker_->moveToThread(context->thread());
}

// Qt drops the drain calls still posted to the waker when it goes.
QtDispatcher::~QtDispatcher() = default;

void QtDispatcher::Post(std::function<void()> fn) {
    if (waker_ == nullptr || !fn) return;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
        wake = !std::exchange(wakePending_, true);
    }
    // One drain call for however many posts arrive before it runs; Qt owns
    // the posted event.
    if (wake) {
        QCoreApplication::postEvent(waker_.get(), std::make_unique<QEvent>(QEvent::User).release());
    }
}

void QtDispatcher::RunQueued() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(queue_);
        wakePending_ = false;
    }
    for (auto& fn : work) fn();
}

bool QtDispatcher::CallAndWait(std::function<void()> fn, std::chrono::milliseconds timeout) {
    if (!fn) return true;
    if (IsUiThread()) {
        fn();
        return true;
    }
    // Shared with the queued call, which may outlive this wait on a time-out.
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    Post([state, fn = std::move(fn)] {
        fn();
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock lock(state->mutex);
    return state->done.wait_for(lock, timeout, [&] { return state->finished; });
}

bool QtDispatcher::IsUiThread() const {
    return waker_ != nullptr && QThread::currentThread() == waker_->thread();
}

}  // namespace keydeck
