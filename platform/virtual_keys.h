#pragma once

#include <cstdint>

// Key codes, hook messages and flags in the numbers the low-level keyboard hook
// and the key injector use on every platform, so that records saved on one
// system mean the same keys on another.

namespace keydeck {

// Key messages as a low-level keyboard hook reports them.
inline constexpr std::uint32_t kWmKeyDown = 0x100;
inline constexpr std::uint32_t kWmKeyUp = 0x101;
inline constexpr std::uint32_t kWmSysKeyDown = 0x104;
inline constexpr std::uint32_t kWmSysKeyUp = 0x105;

// Flags of a hook event.
inline constexpr std::uint32_t kLlkhfExtended = 0x01;
inline constexpr std::uint32_t kLlkhfInjected = 0x10;
inline constexpr std::uint32_t kLlkhfAltDown = 0x20;
inline constexpr std::uint32_t kLlkhfUp = 0x80;

// Flags of an injected key event.
inline constexpr std::uint32_t kKeyEventFExtendedKey = 0x0001;
inline constexpr std::uint32_t kKeyEventFKeyUp = 0x0002;

// Virtual-key codes the program treats specially.
// Its release is sent again after a reassigned key, so that no shift stays down
// when the target key was pressed with it.
inline constexpr std::uint32_t kVkShift = 0x10;
// The generic modifiers, which stand for either of their two keys.
inline constexpr std::uint32_t kVkControl = 0x11;
inline constexpr std::uint32_t kVkAlt = 0x12;
// The Windows keys are extended keys: injected without the flag they do not open
// the start menu.
inline constexpr std::uint32_t kVkLeftWindows = 0x5B;
inline constexpr std::uint32_t kVkRightWindows = 0x5C;
// F10 alone is a system key: it opens the menu bar, as Alt does.
inline constexpr std::uint32_t kVkF10 = 0x79;
// The modifiers with their side, as the hook reports them; a generic one is
// sent as its left key.
inline constexpr std::uint32_t kVkLeftShift = 0xA0;
inline constexpr std::uint32_t kVkRightShift = 0xA1;
inline constexpr std::uint32_t kVkLeftControl = 0xA2;
inline constexpr std::uint32_t kVkRightControl = 0xA3;
inline constexpr std::uint32_t kVkLeftAlt = 0xA4;
inline constexpr std::uint32_t kVkRightAlt = 0xA5;

// Scan codes of real keys stay below this bit even with the extended prefix; an
// event carrying it was made up by software, and a reassigned key swallows it
// instead of sending its target once more.
inline constexpr std::uint32_t kScanCodeSyntheticBit = 0x200;

}  // namespace keydeck
