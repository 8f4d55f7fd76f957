#pragma once

#include <cstdint>

namespace keydeck {

// Whether Windows sends `vk` as an extended key (scan code with the 0xE0
// prefix): the navigation block, the arrows, the right-hand Ctrl and Alt, the
// Windows, menu and Sleep keys, Print Screen, Num Lock, the keypad's slash and the
// media and browser keys. Keypad Enter shares VK_RETURN with Enter, so it is
// told apart by the code's own extended mark, not here. A table rather than
// MapVirtualKeyW(MAPVK_VK_TO_VSC_EX): not every system's layout table carries
// the prefix.
constexpr bool IsExtendedVirtualKey(std::uint32_t vk) {
    switch (vk) {
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:  // Page Up/Down, End, Home
        case 0x25:
        case 0x26:
        case 0x27:
        case 0x28:  // the arrows
        case 0x2C:
        case 0x2D:
        case 0x2E:  // Print Screen, Insert, Delete
        case 0x5B:
        case 0x5C:
        case 0x5D:
        case 0x5F:  // Windows keys, menu key, Sleep
        case 0x6F:
        case 0x90:  // keypad slash, Num Lock
        case 0xA3:
        case 0xA5:  // right Ctrl, right Alt
            return true;
        default:
            return vk >= 0xA6 && vk <= 0xB7;  // browser, volume, media, launch keys
    }
}

// The flags to inject `vk` with, so that an arrow is not read as its keypad
// twin by programs that look at scan codes.
constexpr std::uint32_t InjectionFlags(std::uint32_t flags, std::uint32_t vk) {
    constexpr std::uint32_t kExtendedKey = 0x0001;  // KEYEVENTF_EXTENDEDKEY
    return IsExtendedVirtualKey(vk) ? flags | kExtendedKey : flags;
}

}  // namespace keydeck
