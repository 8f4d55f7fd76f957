#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <mutex>
#include <vector>

#include "platform/single_instance.h"
#include "platform/windows/wide_text.h"

namespace keydeck {
namespace {

class WindowsSingleInstance final : public ISingleInstance {
public:
    explicit WindowsSingleInstance(const std::string& name)
        : name_(WideFromUtf8(name)),
          showMessage_(::RegisterWindowMessageW((name_ + L".ShowRequest").c_str())) {
        mutex_ = ::CreateMutexW(nullptr, TRUE, name_.c_str());
        first_ = mutex_ != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
    }

    ~WindowsSingleInstance() override {
        UnmarkWindow();
        if (mutex_ != nullptr) ::CloseHandle(mutex_);
    }

    bool IsFirst() const override { return first_; }

    // Every top-level window that carries the instance property is brought
    // forward; the walk does not stop at the first. The window's own program
    // hears the request too: a window hidden by "-hid" is one its toolkit
    // thinks hidden, and only the program itself can show it properly.
    bool BringFirstForward(std::chrono::milliseconds timeout) override {
        std::vector<HWND> found;
        for (HWND window = ::GetWindow(::GetDesktopWindow(), GW_CHILD);
             window != nullptr && ::IsWindow(window); window = ::GetWindow(window, GW_HWNDNEXT)) {
            if (::GetPropW(window, name_.c_str()) == nullptr) continue;
            found.push_back(window);
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutW(window, showMessage_, 0, 0, SMTO_ABORTIFHUNG,
                                  static_cast<UINT>(timeout.count()), &answer);
            if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
            if (!::IsWindowVisible(window)) ::ShowWindow(window, SW_SHOW);
            ::SetForegroundWindow(window);
        }
        if (found.empty()) return false;
        // Answered once a marked window shows.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (HWND window : found) {
                if (::IsWindow(window) && ::IsWindowVisible(window)) return true;
            }
            if (std::chrono::steady_clock::now() >= end) return false;
            ::Sleep(20);
        }
    }

    void OnShowRequest(ShowRequestHandler onShow) override {
        std::lock_guard lock(handlerLock_);
        onShow_ = std::move(onShow);
    }

    void MarkWindow(std::uintptr_t nativeWindow) override {
        UnmarkWindow();
        window_ = reinterpret_cast<HWND>(nativeWindow);
        if (window_ == nullptr) return;
        ::SetPropW(window_, name_.c_str(), reinterpret_cast<HANDLE>(1));
        subclassed_ = ::SetWindowSubclass(window_, &WindowsSingleInstance::WindowProc, kSubclassId,
                                          reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    }

    void UnmarkWindow() override {
        if (window_ != nullptr && ::IsWindow(window_)) {
            if (subclassed_) {
                ::RemoveWindowSubclass(window_, &WindowsSingleInstance::WindowProc, kSubclassId);
            }
            ::RemovePropW(window_, name_.c_str());
        }
        subclassed_ = false;
        window_ = nullptr;
    }

private:
    static constexpr UINT_PTR kSubclassId = 1;

    // The window's thread: the program's handler decides how to show it.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*id*/, DWORD_PTR data) {
        auto* self = reinterpret_cast<WindowsSingleInstance*>(data);
        if (message == self->showMessage_ && self->showMessage_ != 0) {
            std::lock_guard lock(self->handlerLock_);
            if (!self->onShow_) return 0;
            self->onShow_([] {});
            return 1;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    }

    std::wstring name_;
    UINT showMessage_ = 0;
    HANDLE mutex_ = nullptr;
    HWND window_ = nullptr;
    bool subclassed_ = false;
    bool first_ = false;
    std::mutex handlerLock_;
    ShowRequestHandler onShow_;
};

}  // namespace

std::unique_ptr<ISingleInstance> ClaimSingleInstance(const std::string& name) {
    return std::make_unique<WindowsSingleInstance>(name);
}

}  // namespace keydeck
