#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/virtual_keys.h"

namespace keydeck {

// One key event of the desktop, in the form of the low-level keyboard hook's
// record on every platform: Windows virtual-key code, set-1 scan code, flags,
// a millisecond time stamp and the extra-information word of the injector.
struct KeyboardHookEvent {
    std::uint32_t vkCode = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t extraInfo = 0;
};

// Receives every key event on the hook's own thread, which must never wait for
// the UI thread. It may change the three values; the event then travels on as
// changed. Returns true to swallow the event.
using KeyboardHookSink =
    std::function<bool(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event)>;

// The system-wide keyboard hook of one backend.
class ISystemKeyboardHook {
public:
    virtual ~ISystemKeyboardHook() = default;
    // Starts delivering events to `sink`, always on the hook's own thread (one
    // thread at a time). True when the hook is in place afterwards; false leaves
    // the keyboard untouched. Destruction stops the deliveries and waits for a
    // running one.
    virtual bool Install(KeyboardHookSink sink) = 0;
    virtual bool IsInstalled() const = 0;
    // Whether a listener may swallow events now (any thread). A backend that has
    // to take the keyboards away from the system to swallow (Linux) leaves them
    // alone while this is false; it starts false.
    virtual void SetCapture(bool capture) { static_cast<void>(capture); }
};

// The real hook of this platform: on Linux the evdev reader thread, on Windows
// a thread of its own that holds the low-level hook and runs its message loop.
std::unique_ptr<ISystemKeyboardHook> CreateSystemKeyboardHook();

}  // namespace keydeck
