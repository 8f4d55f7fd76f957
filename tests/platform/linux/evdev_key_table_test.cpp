// The table between evdev keys and the virtual-key codes the hook reports.
#include "platform/linux/evdev_key_table.h"

#include <linux/input.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_keys.h"
#include "stores/key_names.h"

namespace keydeck {
namespace {

// Every named key, the media keys and the Windows keys have an evdev key that
// maps back to the same virtual-key code.
TEST(EvdevKeyTableTest, EveryKnownKeyGoesThereAndBack) {
    std::vector<std::pair<std::uint32_t, bool>> keys;
    for (const auto& row : KeyNameTable) {
        keys.push_back({row.vk & 0xFFu, (row.vk & kExtendedKeyFlag) != 0});
    }
    for (std::uint32_t vk :
         {0xADu, 0xAEu, 0xAFu, 0xB0u, 0xB1u, 0xB2u, 0xB3u, kVkLeftWindows, kVkRightWindows}) {
        keys.push_back({vk, true});
    }
    for (const auto& [vk, extended] : keys) {
        const auto code = WindowsKeyToEvdev(vk, extended);
        ASSERT_TRUE(code.has_value()) << "vk " << vk << (extended ? " extended" : "");
        const auto back = EvdevToWindowsKey(*code);
        ASSERT_TRUE(back.has_value()) << "evdev " << *code;
        EXPECT_EQ(back->vk, vk) << "evdev " << *code;
    }
}

TEST(EvdevKeyTableTest, OnlyTheUsbTwinsOfMediaKeysAreReadOnly) {
    std::set<std::uint16_t> readOnly;
    for (std::uint16_t code = 0; code < KEY_CNT; ++code) {
        const auto key = EvdevToWindowsKey(code);
        if (!key) continue;
        // Each (vk, extended) is sent as one evdev key: another evdev key with
        // the same pair is only read, which is right for the codes a USB
        // keyboard sends for a key that has a PS/2 code of its own, and wrong
        // elsewhere (a key that could never be sent).
        if (WindowsKeyToEvdev(key->vk, key->extended) != code) readOnly.insert(code);
    }
    EXPECT_EQ(readOnly, (std::set<std::uint16_t>{KEY_CONFIG, KEY_FILE, KEY_PLAYCD, KEY_PAUSECD}));
}

TEST(EvdevKeyTableTest, ExtendedMarkPicksBetweenTwinKeys) {
    const struct {
        std::uint32_t vk;
        bool extended;
        std::uint16_t evdev;
    } cases[] = {
        {0x0D, false, KEY_ENTER},    {0x0D, true, KEY_KPENTER},    {0x25, false, KEY_LEFT},
        {0x25, true, KEY_LEFT},      {0x10, false, KEY_LEFTSHIFT}, {0x11, false, KEY_LEFTCTRL},
        {0x11, true, KEY_RIGHTCTRL}, {0x12, false, KEY_LEFTALT},   {0x12, true, KEY_RIGHTALT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsKeyToEvdev(c.vk, c.extended), std::optional<std::uint16_t>(c.evdev))
            << "vk " << c.vk << (c.extended ? " extended" : "");
    }
    const auto enter = EvdevToWindowsKey(KEY_KPENTER);
    ASSERT_TRUE(enter.has_value());
    EXPECT_EQ(enter->vk, 0x0Du);
    EXPECT_TRUE(enter->extended);
    EXPECT_FALSE(WindowsKeyToEvdev(0xFF, false).has_value());
}

}  // namespace
}  // namespace keydeck
