#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/keyboard_hook.h"

namespace keydeck {
namespace {

// A backend that writes down what the hook module asks of it and delivers
// events like a real one.
class RecordingBackend final : public ISystemKeyboardHook {
public:
    explicit RecordingBackend(std::vector<std::string>& log) : log_(log) {}
    bool Install(KeyboardHookSink sink) override {
        sink_ = std::move(sink);
        return true;
    }
    bool IsInstalled() const override { return static_cast<bool>(sink_); }
    void SetCapture(bool capture) override { log_.push_back(capture ? "capture" : "release"); }
    void SetScope(const KeyboardScope& scope) override {
        log_.push_back(scope.familyOnly ? "family" : "every");
    }
    void SetSleeping(bool sleeping) override { log_.push_back(sleeping ? "sleep" : "wake"); }
    bool Feed() {
        int code = 0;
        std::uint32_t message = kWmKeyDown;
        KeyboardHookEvent event;
        event.vkCode = 'A';
        return sink_(code, message, event);
    }

private:
    std::vector<std::string>& log_;
    KeyboardHookSink sink_;
};

class Swallow final : public IKeyboardHookListener {
public:
    bool OnHookEvent(int&, std::uint32_t&, KeyboardHookEvent&) override {
        ++calls;
        return true;
    }
    int calls = 0;
};

TEST(KeyboardHookPauseTest, PausedNothingIsTakenOrAskedUntilResumed) {
    std::vector<std::string> log;
    KeyboardHook hook;
    // Chosen before the backend exists: handed over at installation.
    hook.SetScope(KeyboardScope{true, 0x1A2C, 0x6700});
    auto backend = std::make_unique<RecordingBackend>(log);
    RecordingBackend* raw = backend.get();
    ASSERT_TRUE(hook.Install(std::move(backend)));
    EXPECT_EQ(log, (std::vector<std::string>{"family", "release"}));
    Swallow listener;
    hook.AddListener(&listener);
    log.clear();

    hook.SetCapture(true);
    EXPECT_TRUE(raw->Feed());
    hook.SetPaused(true);
    EXPECT_TRUE(hook.IsPaused());
    EXPECT_FALSE(raw->Feed());
    // The listeners want the keys while paused: still nothing is taken.
    hook.SetCapture(true);
    hook.SetPaused(false);
    EXPECT_TRUE(raw->Feed());
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "release", "release", "capture"}));

    log.clear();
    hook.SetSleeping(true);
    hook.SetSleeping(false);
    hook.SetScope(KeyboardScope{});
    EXPECT_EQ(log, (std::vector<std::string>{"sleep", "wake", "every"}));
    hook.RemoveListener(&listener);
    hook.Shutdown();
}

}  // namespace
}  // namespace keydeck
