#include "input/keyboard_hook.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace keydeck {
namespace {

// The hook module whose Proc runs on this thread right now, if any.
thread_local const KeyboardHook* tInsideProc = nullptr;

}  // namespace

bool KeyboardHook::Install(std::unique_ptr<ISystemKeyboardHook> backend) {
    if (IsInstalled()) return true;
    if (!backend) return false;
    const bool installed =
        backend->Install([this](int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) {
            return Proc(hookCode, message, event);
        });
    if (!installed) return false;
    std::lock_guard lock(captureLock_);
    backend_ = std::move(backend);
    backend_->SetScope(scope_);
    ApplyCapture();
    return true;
}

void KeyboardHook::Shutdown() {
    // The backend's thread ends first, so no call is left running on a listener.
    backend_.reset();
    std::lock_guard lock(writeLock_);
    listeners_.Store(std::make_shared<const ListenerList>());
}

bool KeyboardHook::IsInstalled() const {
    return backend_ && backend_->IsInstalled();
}

void KeyboardHook::SetCapture(bool capture) {
    std::lock_guard lock(captureLock_);
    capture_ = capture;
    ApplyCapture();
}

void KeyboardHook::SetPaused(bool paused) {
    std::lock_guard lock(captureLock_);
    paused_ = paused;
    ApplyCapture();
}

void KeyboardHook::ApplyCapture() {
    if (backend_) backend_->SetCapture(capture_ && !paused_);
}

void KeyboardHook::SetScope(const KeyboardScope& scope) {
    std::lock_guard lock(captureLock_);
    scope_ = scope;
    if (backend_) backend_->SetScope(scope);
}

void KeyboardHook::SetSleeping(bool sleeping) {
    if (backend_) backend_->SetSleeping(sleeping);
}

bool KeyboardHook::AddListener(IKeyboardHookListener* listener) {
    if (!IsInstalled() || !listener) return false;
    std::lock_guard lock(writeLock_);
    const auto current = listeners_.Load();
    if (std::find(current->begin(), current->end(), listener) == current->end()) {
        auto next = std::make_shared<ListenerList>(*current);
        next->push_back(listener);
        listeners_.Store(std::move(next));
    }
    return true;
}

bool KeyboardHook::RemoveListener(IKeyboardHookListener* listener) {
    if (!IsInstalled() || !listener) return false;
    std::uint64_t started = 0;
    {
        std::lock_guard lock(writeLock_);
        const auto current = listeners_.Load();
        if (std::find(current->begin(), current->end(), listener) == current->end()) return true;
        auto next = std::make_shared<ListenerList>(*current);
        std::erase(*next, listener);
        listeners_.Store(std::move(next));
        started = callsStarted_.load();
    }
    // A call that began with the old list may still be inside the listener.
    if (tInsideProc != this) WaitForCallsBefore(started);
    return true;
}

void KeyboardHook::WaitForCallsBefore(std::uint64_t started) const {
    while (callsFinished_.load() < started) std::this_thread::yield();
}

bool KeyboardHook::Proc(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) {
    if (paused_) return false;
    callsStarted_.fetch_add(1);
    const auto listeners = listeners_.Load();
    const KeyboardHook* outer = std::exchange(tInsideProc, this);
    bool swallowed = false;
    for (IKeyboardHookListener* listener : *listeners) {
        if (listener->OnHookEvent(hookCode, message, event)) {
            swallowed = true;
            break;
        }
    }
    tInsideProc = outer;
    callsFinished_.fetch_add(1);
    return swallowed;
}

KeyboardHook& GetKeyboardHook() {
    static KeyboardHook hook;
    return hook;
}

bool InstallKeyboardHook(std::unique_ptr<ISystemKeyboardHook> backend) {
    return GetKeyboardHook().Install(std::move(backend));
}
bool IsKeyboardHookInstalled() {
    return GetKeyboardHook().IsInstalled();
}
bool AddHookListener(IKeyboardHookListener* listener) {
    return GetKeyboardHook().AddListener(listener);
}
bool RemoveHookListener(IKeyboardHookListener* listener) {
    return GetKeyboardHook().RemoveListener(listener);
}
bool KeyboardHookProc(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) {
    return GetKeyboardHook().Proc(hookCode, message, event);
}
void SetKeyboardHookCapture(bool capture) {
    GetKeyboardHook().SetCapture(capture);
}
void SetKeyboardHookPaused(bool paused) {
    GetKeyboardHook().SetPaused(paused);
}
bool IsKeyboardHookPaused() {
    return GetKeyboardHook().IsPaused();
}
void SetKeyboardHookScope(const KeyboardScope& scope) {
    GetKeyboardHook().SetScope(scope);
}
void SetKeyboardHookSleeping(bool sleeping) {
    GetKeyboardHook().SetSleeping(sleeping);
}
void ShutdownKeyboardHook() {
    GetKeyboardHook().Shutdown();
}

}  // namespace keydeck
