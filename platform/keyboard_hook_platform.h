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

// Which keyboards a hook that takes them away from the system (Linux) takes.
struct KeyboardScope {
    bool familyOnly = false;  // only the keyboard of the identity below
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// The USB bus number of the input layer (BUS_USB).
inline constexpr std::uint16_t kUsbBus = 0x03;

// Whether a keyboard with this bus and identity is one `scope` takes.
bool InKeyboardScope(const KeyboardScope& scope, std::uint16_t bus, std::uint16_t vendor,
                     std::uint16_t product);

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
    // Which keyboards it may take (any thread); every keyboard until set. A
    // backend that sees every keyboard's keys anyway (Windows) ignores it.
    virtual void SetScope(const KeyboardScope& scope) { static_cast<void>(scope); }
    // Before the system sleeps (true): every key the hook holds down on its
    // output is released and no keyboard stays taken; after resume (false):
    // the keyboards are looked for and taken again. Returns once the hook has
    // done so, or after a second at most.
    virtual void SetSleeping(bool sleeping) { static_cast<void>(sleeping); }
};

// The real hook of this platform: on Linux the evdev reader thread, on Windows
// a thread of its own that holds the low-level hook and runs its message loop.
std::unique_ptr<ISystemKeyboardHook> CreateSystemKeyboardHook();

}  // namespace keydeck
