#include "tasks/task_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace keydeck {
namespace {

using namespace std::chrono_literals;

// Records what the worker does, in order; sleeps return at once unless a sleep
// of `holdDelay` is held back until Release().
class Script {
public:
    void Add(const std::string& entry) {
        std::lock_guard lock(mutex_);
        log_.push_back(entry);
        changed_.notify_all();
    }
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // Waits (generously) until `count` entries equal to `entry` are logged.
    bool WaitFor(const std::string& entry, int count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(
            lock, 10s, [&] { return std::count(log_.begin(), log_.end(), entry) >= count; });
    }
    SleepFunction Sleeper(std::chrono::milliseconds holdDelay = -1ms) {
        return [this, holdDelay](std::chrono::milliseconds d) {
            Add("sleep " + std::to_string(d.count()));
            if (d == holdDelay) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return released_; });
            }
            std::this_thread::yield();
        };
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
    bool released_ = false;
};

TaskCallback LogTask(Script& script, const std::string& name) {
    return [&script, name](void*, std::int32_t param, TaskPayload* payload, std::int32_t extra) {
        script.Add(name + " " + std::to_string(param) + (payload ? " payload" : "") + " " +
                   std::to_string(extra));
    };
}

TEST(TaskThreadTest, PostBeforeStartRunsAfterTheFixedDelay) {
    Script script;
    TaskThread thread(script.Sleeper());
    thread.Post(LogTask(script, "task"), 7);
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(script.WaitFor("task 7 0"));
    EXPECT_TRUE(thread.Stop(true));
    const auto log = script.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "sleep 2000");
    EXPECT_EQ(log[1], "task 7 0");
}

TEST(TaskThreadTest, TasksRunInOrderEachAfterItsOwnDelayThenIdle) {
    Script script;
    TaskThread thread(script.Sleeper());
    int idleCalls = 0;
    void* seen = nullptr;
    int owner = 0;
    thread.SetCallbacks(
        [&](void* arg) {
            seen = arg;
            ++idleCalls;
            script.Add("idle");
        },
        nullptr, nullptr);
    thread.Post(LogTask(script, "first"), 1);
    thread.Post(LogTask(script, "second"), 2);
    ASSERT_EQ(thread.Start(&owner), 0);
    ASSERT_TRUE(script.WaitFor("second 2 0"));
    ASSERT_TRUE(script.WaitFor("idle", 3));
    thread.Stop(true);
    EXPECT_EQ(seen, &owner);
    const auto log = script.Log();
    // Each task is followed by one idle call before the next turn.
    const std::vector<std::string> head(log.begin(), log.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"sleep 2000", "first 1 0", "idle", "sleep 2000",
                                              "second 2 0", "idle"}));
    // Without tasks a turn is one 1 ms sleep and one idle call.
    for (std::size_t i = 6; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i], "sleep 1");
        EXPECT_EQ(log[i + 1], "idle");
    }
}

TEST(TaskThreadTest, StopWhileATaskSleepsLetsItRunThenOneIdleCallThenEnds) {
    Script script;
    TaskThread thread(script.Sleeper(2000ms));
    thread.SetCallbacks([&](void*) { script.Add("idle"); }, [&](void*) { script.Add("start"); },
                        [&](void*) { script.Add("exit"); });
    thread.Post(LogTask(script, "task"), 3);
    thread.Post(LogTask(script, "dropped"), 4);
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(script.WaitFor("sleep 2000"));
    EXPECT_TRUE(thread.Stop(false));  // does not wait for the sleeping task
    script.Release();
    ASSERT_TRUE(script.WaitFor("exit"));
    thread.Stop(true);
    EXPECT_EQ(script.Log(),
              (std::vector<std::string>{"start", "sleep 2000", "task 3 0", "idle", "exit"}));
    // The thread has ended: a further Stop finds none.
    EXPECT_FALSE(thread.Stop(true));
}

TEST(TaskThreadTest, StopWithoutThreadReturnsFalse) {
    Script script;
    TaskThread thread(script.Sleeper());
    EXPECT_FALSE(thread.Stop(false));
    EXPECT_FALSE(thread.Stop(true));
    // Nothing changed: a later start still runs the worker.
    thread.SetCallbacks(
        nullptr, [&](void*) { script.Add("start"); }, nullptr);
    ASSERT_EQ(thread.Start(nullptr), 0);
    EXPECT_TRUE(script.WaitFor("start"));
    EXPECT_TRUE(thread.Stop(true));
}

// Long enough for a worker that polls to have turned many times; a worker
// that blocks as it should shows no turn at all, however long this is.
constexpr auto kQuietSpell = 50ms;

TEST(TaskThreadTest, WithoutIdleCallbackTheWorkerBlocksBetweenTasks) {
    Script script;
    TaskThread thread(script.Sleeper());
    thread.Post(LogTask(script, "first"), 5);
    ASSERT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(script.WaitFor("first 5 0"));
    std::this_thread::sleep_for(kQuietSpell);
    thread.Post(LogTask(script, "second"), 6);
    ASSERT_TRUE(script.WaitFor("second 6 0"));
    std::this_thread::sleep_for(kQuietSpell);
    thread.Stop(true);
    EXPECT_EQ(script.Log(),
              (std::vector<std::string>{"sleep 2000", "first 5 0", "sleep 2000", "second 6 0"}));
}

TEST(TaskThreadTest, IdleCallsRunOnlyWhileThePredicateSaysWorkIsPending) {
    Script script;
    TaskThread thread(script.Sleeper());
    std::mutex m;
    int steps = 0;  // the owner's queue of idle work, guarded by m
    thread.SetCallbacks(
        [&](void*) {
            std::lock_guard lock(m);
            if (steps > 0) {
                --steps;
                script.Add("step");
            } else {
                script.Add("idle");
            }
        },
        nullptr, nullptr);
    thread.SetIdlePending([&] {
        std::lock_guard lock(m);
        return steps > 0;
    });
    ASSERT_EQ(thread.Start(nullptr), 0);
    std::this_thread::sleep_for(kQuietSpell);
    EXPECT_EQ(script.Log(), std::vector<std::string>{});

    // Three steps queued at once: three idle calls without the 1 ms turn (the
    // owner times its own work), then the worker blocks again.
    {
        std::lock_guard lock(m);
        steps = 3;
    }
    thread.Wake();
    ASSERT_TRUE(script.WaitFor("step", 3));
    std::this_thread::sleep_for(kQuietSpell);
    EXPECT_EQ(script.Log(), (std::vector<std::string>{"step", "step", "step"}));

    // A task posted meanwhile keeps its delay and is followed by one idle call.
    thread.Post(LogTask(script, "task"), 1);
    ASSERT_TRUE(script.WaitFor("task 1 0"));
    ASSERT_TRUE(script.WaitFor("idle"));
    std::this_thread::sleep_for(kQuietSpell);
    const auto log = script.Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()),
              (std::vector<std::string>{"sleep 2000", "task 1 0", "idle"}));
    thread.Stop(true);
}

TEST(TaskThreadTest, WakesBeforeTheWorkerWaitsAreNotLost) {
    // The owner queues work and wakes from another thread over and over while
    // the worker runs; every queued step must be played and the worker must
    // end up blocked, never stuck with work pending.
    Script script;
    TaskThread thread(script.Sleeper());
    std::mutex m;
    int steps = 0;
    int played = 0;
    thread.SetCallbacks(
        [&](void*) {
            std::lock_guard lock(m);
            if (steps > 0) {
                --steps;
                ++played;
            }
        },
        nullptr, nullptr);
    thread.SetIdlePending([&] {
        std::lock_guard lock(m);
        return steps > 0;
    });
    ASSERT_EQ(thread.Start(nullptr), 0);
    constexpr int kSteps = 2000;
    for (int i = 0; i < kSteps; ++i) {
        {
            std::lock_guard lock(m);
            ++steps;
        }
        thread.Wake();
        if (i % 64 == 0) std::this_thread::yield();
    }
    for (int i = 0; i < 10000; ++i) {
        {
            std::lock_guard lock(m);
            if (played == kSteps) break;
        }
        std::this_thread::sleep_for(1ms);
    }
    std::lock_guard lock(m);
    EXPECT_EQ(played, kSteps);
    EXPECT_EQ(steps, 0);
    thread.Stop(false);
}

TEST(TaskThreadTest, StopEndsABlockedWorker) {
    Script script;
    TaskThread thread(script.Sleeper());
    thread.SetCallbacks(nullptr, nullptr, [&](void*) { script.Add("exit"); });
    ASSERT_EQ(thread.Start(nullptr), 0);
    std::this_thread::sleep_for(kQuietSpell);
    EXPECT_TRUE(thread.Stop(true));  // would hang if the block ignored Stop
    EXPECT_EQ(script.Log(), std::vector<std::string>{"exit"});
}

TEST(TaskThreadTest, SecondStartWhileRunningDoesNothing) {
    Script script;
    TaskThread thread(script.Sleeper());
    thread.SetCallbacks(
        nullptr, [&](void*) { script.Add("start"); }, nullptr);
    ASSERT_EQ(thread.Start(nullptr), 0);
    EXPECT_EQ(thread.Start(nullptr), 0);
    ASSERT_TRUE(script.WaitFor("start"));
    thread.Stop(true);
    const auto log = script.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "start"), 1);
}

TEST(TaskThreadTest, StartsAgainAfterTheThreadEnded) {
    Script script;
    TaskThread thread(script.Sleeper());
    thread.SetCallbacks(nullptr, nullptr, [&](void*) { script.Add("exit"); });
    ASSERT_EQ(thread.Start(nullptr), 0);
    thread.Stop(false);
    ASSERT_TRUE(script.WaitFor("exit"));
    // Once the worker has passed its end the object has no thread any more.
    for (int i = 0; i < 1000 && thread.Stop(false); ++i) std::this_thread::sleep_for(1ms);
    thread.Post(LogTask(script, "again"), 9);
    ASSERT_EQ(thread.Start(nullptr), 0);
    EXPECT_TRUE(script.WaitFor("again 9 0"));
    thread.Stop(true);
    EXPECT_TRUE(script.WaitFor("exit", 2));
}

TEST(TaskThreadTest, DestructionStopsTheWorkerAndDropsQueuedTasksUncalled) {
    Script script;
    std::atomic<int> idleCalls{0};
    auto thread = std::make_unique<TaskThread>(script.Sleeper(2000ms));
    TaskThread* const raw = thread.get();
    thread->SetCallbacks([&](void*) { ++idleCalls; }, nullptr, nullptr);
    thread->Post(LogTask(script, "running"), 1);
    thread->Post(LogTask(script, "never"), 2);
    ASSERT_EQ(thread->Start(nullptr), 0);
    ASSERT_TRUE(script.WaitFor("sleep 2000"));
    // The held task is let go only once the destructor has asked the worker
    // to stop, so the worker cannot take the second task before that.
    std::thread releaser([&] {
        for (int i = 0; i < 10000 && !raw->StopRequested(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        script.Release();
    });
    thread.reset();  // joins the worker
    releaser.join();
    const auto log = script.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "running 1 0"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "never 2 0"), 0);
    EXPECT_EQ(idleCalls.load(), 1);
}

TEST(TaskThreadTest, RealClockPausesAtLeastTheIdleSleepPerTurn) {
    TaskThread thread;
    std::mutex m;
    std::vector<std::chrono::steady_clock::time_point> calls;
    thread.SetCallbacks(
        [&](void*) {
            std::lock_guard lock(m);
            calls.push_back(std::chrono::steady_clock::now());
        },
        nullptr, nullptr);
    ASSERT_EQ(thread.Start(nullptr), 0);
    std::this_thread::sleep_for(50ms);
    thread.Stop(true);
    ASSERT_GE(calls.size(), 2u);
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i] - calls[i - 1], 1ms);
}

}  // namespace
}  // namespace keydeck
