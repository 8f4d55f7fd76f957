// The Windows backend's low-level hook, run under Wine: it lives on its own
// thread, so a blocked installing thread (the UI thread) delays nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "input/key_assignment_actions.h"
#include "input/keyboard_hook.h"
#include "platform/key_injector.h"
#include "platform/keyboard_hook_platform.h"
#include "platform/sim/sim_input.h"

namespace keydeck {
namespace {

using namespace std::chrono_literals;

constexpr BYTE kTestKey = VK_F24;

struct Seen {
    DWORD vk;
    DWORD flags;
    ULONG_PTR extra;
    DWORD thread;
};

// A low-level hook installed before KeyDeck's: hooks are called newest first,
// so it sees only what KeyDeck's hook passed on.
class Witness {
public:
    Witness() {
        std::promise<bool> ready;
        auto installed = ready.get_future();
        thread_ = std::thread([this, &ready] {
            MSG msg;
            PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            threadId_ = GetCurrentThreadId();
            self_ = this;
            hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, Proc, GetModuleHandleW(nullptr), 0);
            ready.set_value(hook_ != nullptr);
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            if (hook_) UnhookWindowsHookEx(hook_);
        });
        ok_ = installed.get();
    }
    ~Witness() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        self_ = nullptr;
    }
    bool ok() const { return ok_; }
    std::vector<Seen> WaitFor(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return seen_.size() >= count; });
        return seen_;
    }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        const auto* record = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        if (code == HC_ACTION && self_ && record->vkCode == kTestKey) {
            std::lock_guard lock(self_->mutex_);
            self_->seen_.push_back(
                {record->vkCode, record->flags, record->dwExtraInfo, GetCurrentThreadId()});
            self_->changed_.notify_all();
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline Witness* self_ = nullptr;
    HHOOK hook_ = nullptr;
    DWORD threadId_ = 0;
    bool ok_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
};

void Type(std::uintptr_t extra) {
    keybd_event(kTestKey, 0, 0, static_cast<ULONG_PTR>(extra));
    keybd_event(kTestKey, 0, KEYEVENTF_KEYUP, static_cast<ULONG_PTR>(extra));
}

struct HookCall {
    std::uint32_t message;
    KeyboardHookEvent event;
    DWORD thread;
};

// Counts the hook's calls; the test's own thread blocks on it without pumping
// messages, as a busy UI thread would.
class CallLog {
public:
    KeyboardHookSink Sink(bool swallow) {
        return [this, swallow](int&, std::uint32_t& message, KeyboardHookEvent& event) {
            std::lock_guard lock(mutex_);
            if (event.vkCode == kTestKey) calls_.push_back({message, event, GetCurrentThreadId()});
            changed_.notify_all();
            return swallow && event.vkCode == kTestKey;
        };
    }
    std::vector<HookCall> WaitFor(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return calls_.size() >= count; });
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HookCall> calls_;
};

TEST(WindowsKeyboardHookTest, HookThreadPassesAMarkedEventOnWhileTheInstallerIsBlocked) {
    Witness witness;
    ASSERT_TRUE(witness.ok());
    CallLog log;
    auto hook = CreateSystemKeyboardHook();
    ASSERT_TRUE(hook->Install(log.Sink(false)));
    std::thread([] { Type(kInjectedEventMarker); }).detach();
    // This thread neither pumps messages nor returns until the events came.
    const auto calls = log.WaitFor(2, 10s);
    ASSERT_EQ(calls.size(), 2u) << "Wine delivered no low-level hook call for keybd_event";
    EXPECT_EQ(calls[0].message, kWmKeyDown);
    EXPECT_EQ(calls[1].message, kWmKeyUp);
    for (const auto& call : calls) {
        EXPECT_EQ(call.event.extraInfo, kInjectedEventMarker);
        EXPECT_NE(call.thread, GetCurrentThreadId());
    }
    const auto passed = witness.WaitFor(2, 10s);
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].extra, kInjectedEventMarker);
    EXPECT_EQ(passed[0].vk, kTestKey);
    EXPECT_EQ(passed[1].flags & LLKHF_UP, static_cast<DWORD>(LLKHF_UP));
}

TEST(WindowsKeyboardHookTest, SwallowedEventsReachNoLaterHook) {
    Witness witness;
    ASSERT_TRUE(witness.ok());
    CallLog log;
    auto hook = CreateSystemKeyboardHook();
    ASSERT_TRUE(hook->Install(log.Sink(true)));
    Type(0);
    ASSERT_EQ(log.WaitFor(2, 10s).size(), 2u);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(witness.WaitFor(1, 0ms).empty());
}

// The whole path: the hook module and the assignment listener on the hook
// thread. An assigned key that arrives with the marker (or flagged injected)
// passes untouched; the listener never acts on it.
TEST(WindowsKeyboardHookTest, MarkedEventsOfAnAssignedKeyPassTheListenerUntouched) {
    Witness witness;
    ASSERT_TRUE(witness.ok());
    KeyboardHook module;
    ASSERT_TRUE(module.Install(CreateSystemKeyboardHook()));
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    std::recursive_mutex lock;
    KeyAssignmentActions actions{{injector, launcher, workstation, {}}, lock};
    HookSnapshot snapshot;
    KeyRecord record;
    record.code = kTestKey;
    record.type = AssignmentType::Key;
    record.items.push_back({0x41, 0, 0, ""});
    snapshot.records.push_back(record);
    snapshot.connected = true;
    actions.Publish(snapshot);
    ASSERT_TRUE(module.AddListener(&actions));
    std::thread([] { Type(kInjectedEventMarker); }).detach();
    const auto passed = witness.WaitFor(2, 10s);
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].extra, kInjectedEventMarker);
    EXPECT_TRUE(injector.sent().empty());
    EXPECT_TRUE(module.RemoveListener(&actions));
    module.Shutdown();
}

}  // namespace
}  // namespace keydeck
