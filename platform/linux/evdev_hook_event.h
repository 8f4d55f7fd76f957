#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_hook_platform.h"

namespace keydeck {

// One key event as the evdev reader got it from a keyboard.
struct EvdevKeyEvent {
    std::uint16_t code = 0;
    int value = 0;  // 0 release, 1 press, 2 auto-repeat
    std::int64_t sec = 0;
    std::int64_t usec = 0;
    // Made by a program rather than typed.
    bool injected = false;
};

// The Alt and Ctrl keys held down, counted per key so that releasing one of
// two held Alts keeps Alt down.
struct HookModifiers {
    int alt = 0;
    int ctrl = 0;
    bool operator==(const HookModifiers&) const = default;
};

// What the hook's listeners get for one evdev key event, and the modifiers
// after it.
struct HookEventTranslation {
    std::uint32_t message = 0;
    KeyboardHookEvent event;
    HookModifiers after;
};

// The hook's message (system-key messages as Windows chooses them), flags and
// millisecond time stamp of one key event, given the modifiers held before it.
// None for a key without a virtual-key code; its modifiers stay as they were.
std::optional<HookEventTranslation> TranslateEvdevKey(const EvdevKeyEvent& ev,
                                                      HookModifiers before);

// The evdev key to send for an event that listeners may have changed: the key
// of its new virtual-key code, or `code` when it kept its code or has no key.
std::uint16_t EvdevCodeForHookEvent(std::uint16_t code, std::uint32_t originalVk,
                                    const KeyboardHookEvent& event);

}  // namespace keydeck
