// The system's own table (MapVirtualKeyW, here Wine's) and the injector's
// flags against the reference.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/key_injector.h"
#include "platform/windows/key_injection_windows.h"
#include "tests/platform/key_reference.h"

namespace keydeck {
namespace {

using reference::kReferenceKeys;

// The layout gives one scan code per virtual key; the reference rows that a
// virtual key names alone are checked through it.
// Pause (make code E1 1D 45), Num Lock (45, reported extended by the hook
// only) and Print Screen (E0 37, which layouts give as its Alt+SysRq code 54)
// are not what the layout's table gives them, and are left out.
bool NamedByItsVirtualKeyAlone(const reference::ReferenceKey& row) {
    if (!row.sentBack || row.vk == 0x13 || row.vk == 0x90 || row.vk == 0x2C) return false;
    for (const auto& other : kReferenceKeys) {
        if (&other != &row && other.vk == row.vk) return false;
    }
    return true;
}

TEST(KeyReferenceWindowsTest, TheLayoutGivesEveryKeyItsScanCode) {
    for (const auto& row : kReferenceKeys) {
        if (!NamedByItsVirtualKeyAlone(row)) continue;
        EXPECT_EQ(MapVirtualKeyW(row.vk, MAPVK_VK_TO_VSC) & 0xFF, row.scan) << row.name;
    }
}

// Every key the reference marks extended goes out extended, and no other;
// keypad Enter, which shares Enter's virtual key, by its code's own mark.
TEST(KeyReferenceWindowsTest, TheInjectorMarksExactlyTheExtendedKeys) {
    for (const auto& row : kReferenceKeys) {
        if (!row.sentBack || row.vk == 0x0D) continue;
        EXPECT_EQ(InjectionFlags(0, row.vk) != 0, row.extended) << row.name;
    }
}

TEST(KeyReferenceWindowsTest, TheInjectorTakesTheLayoutsScanCode) {
    const auto injector = CreateKeyInjector();
    for (const auto& row : kReferenceKeys) {
        if (!NamedByItsVirtualKeyAlone(row)) continue;
        EXPECT_EQ(injector->VirtualKeyToScanCode(row.vk) & 0xFF, row.scan) << row.name;
    }
}

}  // namespace
}  // namespace keydeck
