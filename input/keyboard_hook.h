#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "input/snapshot_cell.h"
#include "platform/keyboard_hook_platform.h"

namespace keydeck {

// A party that sees every key event of the desktop.
class IKeyboardHookListener {
public:
    virtual ~IKeyboardHookListener() = default;
    // May change the three values for later listeners and the system; returns
    // true to swallow the event.
    virtual bool OnHookEvent(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) = 0;
};

// The hook module: one system hook and the listeners it asks in order. Events
// arrive on the hook's own thread; the listeners are registered and removed on
// another one, so the hook thread reads an immutable copy of the list.
class KeyboardHook {
public:
    KeyboardHook() = default;
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    // Installs `backend` unless a hook is installed already; true when one is
    // installed afterwards. A backend that fails is dropped.
    bool Install(std::unique_ptr<ISystemKeyboardHook> backend);
    bool IsInstalled() const;
    // Takes the system hook away and forgets the listeners; for the end of the
    // process, before the dispatcher that carries events goes away.
    void Shutdown();
    // Whether a listener may swallow events now; see ISystemKeyboardHook.
    void SetCapture(bool capture);
    // Paused, every key passes untouched, no listener is asked and no keyboard
    // is taken, until resumed. Any thread.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_.load(); }
    void SetScope(const KeyboardScope& scope);
    // See ISystemKeyboardHook::SetSleeping.
    void SetSleeping(bool sleeping);
    bool AddListener(IKeyboardHookListener* listener);
    // Once it returns, the hook thread no longer calls `listener` (unless the
    // listener removes itself from inside its own call), so it may be destroyed.
    bool RemoveListener(IKeyboardHookListener* listener);
    // Asks the listeners in order; true when one swallowed the event. Called by
    // one thread at a time: the hook's.
    bool Proc(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event);

private:
    using ListenerList = std::vector<IKeyboardHookListener*>;  // not owned

    void WaitForCallsBefore(std::uint64_t started) const;

    void ApplyCapture();

    std::unique_ptr<ISystemKeyboardHook> backend_;
    std::mutex captureLock_;  // orders the backend's capture calls
    bool capture_ = false;
    KeyboardScope scope_;  // for a backend installed later
    std::atomic<bool> paused_{false};
    std::mutex writeLock_;  // between changes of the list, never taken by Proc
    SnapshotCell<ListenerList> listeners_{std::make_shared<const ListenerList>()};
    std::atomic<std::uint64_t> callsStarted_{0};
    std::atomic<std::uint64_t> callsFinished_{0};
};

// The process-wide hook module, created on first use and never freed.
KeyboardHook& GetKeyboardHook();

bool InstallKeyboardHook(std::unique_ptr<ISystemKeyboardHook> backend);
bool IsKeyboardHookInstalled();
bool AddHookListener(IKeyboardHookListener* listener);
bool RemoveHookListener(IKeyboardHookListener* listener);
void SetKeyboardHookCapture(bool capture);
void SetKeyboardHookPaused(bool paused);
bool IsKeyboardHookPaused();
void SetKeyboardHookScope(const KeyboardScope& scope);
void SetKeyboardHookSleeping(bool sleeping);
void ShutdownKeyboardHook();
// Where the backend delivers every event; true means swallowed.
bool KeyboardHookProc(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event);

}  // namespace keydeck
