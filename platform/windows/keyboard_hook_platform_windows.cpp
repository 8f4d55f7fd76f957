#include <windows.h>
#undef interface

#include <future>
#include <thread>

#include "platform/keyboard_hook_platform.h"

namespace keydeck {
namespace {

// The system calls the hook procedure without user data, so the one installed
// hook keeps its handle and sink here. Both are written before the hook thread
// starts (the sink) or on that thread (the handle), and read only there.
HHOOK gHook = nullptr;
KeyboardHookSink* gSink = nullptr;

LRESULT CALLBACK LowLevelKeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
    if (gSink && record) {
        KeyboardHookEvent event;
        event.vkCode = record->vkCode;
        event.scanCode = record->scanCode;
        event.flags = record->flags;
        event.time = record->time;
        event.extraInfo = static_cast<std::uintptr_t>(record->dwExtraInfo);
        auto message = static_cast<std::uint32_t>(wParam);
        int hookCode = code;
        if ((*gSink)(hookCode, message, event)) return 1;
        record->vkCode = event.vkCode;
        record->scanCode = event.scanCode;
        record->flags = event.flags;
        record->time = event.time;
        record->dwExtraInfo = static_cast<ULONG_PTR>(event.extraInfo);
        return CallNextHookEx(gHook, hookCode, static_cast<WPARAM>(message), lParam);
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

// The low-level hook lives on a thread of its own: the system calls it in that
// thread's message loop and removes a hook that answers too slowly, so it must
// not share a thread with windows, HID transfers or store saves.
class WindowsKeyboardHook final : public ISystemKeyboardHook {
public:
    ~WindowsKeyboardHook() override {
        if (!thread_.joinable()) return;
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        gSink = nullptr;
    }
    bool Install(KeyboardHookSink sink) override {
        if (installed_) return true;
        if (gSink) return false;  // another object holds the one hook
        sink_ = std::move(sink);
        gSink = &sink_;
        std::promise<bool> ready;
        std::future<bool> installed = ready.get_future();
        thread_ = std::thread([this, &ready] { Run(ready); });
        installed_ = installed.get();
        if (!installed_) {
            thread_.join();
            gSink = nullptr;
        }
        return installed_;
    }
    bool IsInstalled() const override { return installed_; }

private:
    void Run(std::promise<bool>& ready) {
        MSG msg;
        // Creates the thread's message queue before anyone posts WM_QUIT to it.
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
        threadId_ = GetCurrentThreadId();
        gHook =
            SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboardProc, GetModuleHandleW(nullptr), 0);
        const bool ok = gHook != nullptr;
        ready.set_value(ok);
        if (!ok) return;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        UnhookWindowsHookEx(gHook);
        gHook = nullptr;
    }

    KeyboardHookSink sink_;
    bool installed_ = false;
    std::thread thread_;
    DWORD threadId_ = 0;  // written before the hook thread reports, read after
};

}  // namespace

std::unique_ptr<ISystemKeyboardHook> CreateSystemKeyboardHook() {
    return std::make_unique<WindowsKeyboardHook>();
}

}  // namespace keydeck
