#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace keydeck {

// Sleeps the calling thread; tests replace it to run the loop without waiting.
using SleepFunction = std::function<void(std::chrono::milliseconds)>;
void SleepFor(std::chrono::milliseconds duration);

// Owned by a task and freed after its call.
class TaskPayload {
public:
    virtual ~TaskPayload() = default;
};

// A delayed callback: (user argument, param, payload, extra).
using TaskCallback = std::function<void(void* userArgument, std::int32_t param,
                                        TaskPayload* payload, std::int32_t extra)>;
// The idle, start and exit callbacks take the user argument only.
using ThreadCallback = std::function<void(void* userArgument)>;

struct DelayedTask {
    std::int32_t delay = 0;
    std::int32_t param = 0;
    std::unique_ptr<TaskPayload> payload;
    std::int32_t extra = 0;
    TaskCallback callback;
};

// One worker thread that runs delayed tasks one after another and calls an idle
// callback after every turn of its loop (a task with its delay, or 1 ms of sleep).
//
// A turn is taken only when there is something to do, so that an idle program
// does not wake 1000 times a second: with no task queued the worker blocks
// until Post, Wake or Stop, unless idle work may be pending. Whether it is
// comes from the predicate given to SetIdlePending:
// - no idle callback: there is never idle work;
// - an idle callback and no predicate: idle work may always be pending, so
//   the worker turns every 1 ms as it always did;
// - an idle callback and a predicate: idle work is pending while the
//   predicate returns true, and the idle callback is called at once, without
//   the 1 ms sleep: the owner times its own work (the key-step player waits
//   for each step's deadline itself). The owner calls Wake() after it makes the
//   predicate true (for instance after queueing a key step, under its own
//   lock or after it); a Wake() that comes while the worker is busy is not
//   lost, the next turn looks at the predicate again.
// The predicate runs on the worker without this object's locks held, so it
// may take KeyStepLock().
class TaskThread {
public:
    static constexpr std::chrono::milliseconds kPostDelay{2000};
    static constexpr std::chrono::milliseconds kIdleSleep{1};

    explicit TaskThread(SleepFunction sleep = SleepFor);
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // 0 when a thread runs afterwards, 1 when it could not be created.
    int Start(void* userArgument);
    void SetCallbacks(ThreadCallback idle, ThreadCallback start, ThreadCallback exit);
    // Queues `callback` to run 2000 ms after the worker takes it.
    void Post(TaskCallback callback, std::int32_t param);
    // See the class comment; an empty predicate means "may always be pending".
    void SetIdlePending(std::function<bool()> pending);
    // Lets a blocked worker take a turn; safe from any thread, at any time.
    void Wake();
    // True once Stop was asked of a worker that has not ended yet; a task that
    // runs long may look at it to end early.
    bool StopRequested();
    // Asks the worker to end at the start of its next turn; with `wait`, joins it.
    // True when a thread existed.
    bool Stop(bool wait);

    // The owner's lock for its own data shared with the worker.
    std::recursive_mutex& KeyStepLock() { return keyStepLock_; }

private:
    void Run();
    // Blocks until a task is queued, Wake or Stop; false when stop was asked.
    void WaitForWork();

    SleepFunction sleep_;
    void* userArgument_ = nullptr;
    std::recursive_mutex queueLock_;
    std::recursive_mutex keyStepLock_;
    std::thread::id runToken_;
    bool threadAlive_ = false;  // the worker has not yet passed its end
    std::thread thread_;        // touched by the owner's thread only
    ThreadCallback idleCallback_;
    ThreadCallback startCallback_;
    ThreadCallback exitCallback_;
    std::function<bool()> idlePending_;
    bool woken_ = false;  // a Wake() not yet seen by the worker
    std::condition_variable_any wake_;
    std::deque<DelayedTask> queue_;
};

}  // namespace keydeck
