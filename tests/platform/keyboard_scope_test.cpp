#include <gtest/gtest.h>

#include "platform/keyboard_hook_platform.h"

namespace keydeck {
namespace {

TEST(KeyboardScopeTest, OnlyTheFamilysUsbKeyboardWhenAskedEveryKeyboardOtherwise) {
    const KeyboardScope every{};
    const KeyboardScope family{true, 0x1A2C, 0x6700};
    struct Case {
        std::uint16_t bus, vendor, product;
        bool inFamilyScope;
    };
    const Case cases[] = {
        {kUsbBus, 0x1A2C, 0x6700, true},   // the keyboard
        {kUsbBus, 0x1A2C, 0x6701, false},  // another product of the maker
        {kUsbBus, 0x1234, 0x6700, false},  // another maker
        {0x11, 0x0001, 0x0001, false},     // a laptop's own (i8042)
        {0x05, 0x1A2C, 0x6700, false},     // the same numbers over Bluetooth
        {0x06, 0x0000, 0x0000, false},     // a virtual keyboard
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InKeyboardScope(every, c.bus, c.vendor, c.product));
        EXPECT_EQ(InKeyboardScope(family, c.bus, c.vendor, c.product), c.inFamilyScope)
            << std::hex << c.bus << ":" << c.vendor << ":" << c.product;
    }
}

}  // namespace
}  // namespace keydeck
