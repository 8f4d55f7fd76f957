#pragma once

#include <cstdint>

namespace keydeck {

// The flags to inject a key with, given the scan code the layout gives its
// virtual key (MAPVK_VK_TO_VSC_EX): a key whose scan code has the 0xE0 prefix
// goes out extended, so that an arrow is not read as its keypad twin by
// programs that look at scan codes.
constexpr std::uint32_t InjectionFlags(std::uint32_t flags, std::uint32_t scanCodeEx) {
    constexpr std::uint32_t kExtendedKey = 0x0001;  // KEYEVENTF_EXTENDEDKEY
    return (scanCodeEx & 0xFF00) == 0xE000 ? flags | kExtendedKey : flags;
}

}  // namespace keydeck
