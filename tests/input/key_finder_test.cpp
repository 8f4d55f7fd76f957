#include "input/key_finder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/virtual_keys.h"

namespace keydeck {
namespace {

struct Typed {
    std::uint32_t message;
    std::uint32_t vk;
    std::uint32_t flags;
};

constexpr Typed TypedDown(std::uint32_t vk, std::uint32_t flags = 0) {
    return {kWmKeyDown, vk, flags};
}
constexpr Typed TypedUp(std::uint32_t vk, std::uint32_t flags = 0) {
    return {kWmKeyUp, vk, flags | kLlkhfUp};
}

TEST(KeyPickerTest, PicksPressedKeysAndModifiersTappedAlone) {
    const struct {
        const char* what;
        std::vector<Typed> events;
        std::vector<std::uint32_t> picked;
    } cases[] = {
        {"a key, on its press", {TypedDown(0x76), TypedUp(0x76)}, {0x76}},
        {"auto-repeat picks again",
         {TypedDown(0x41), TypedDown(0x41), TypedUp(0x41)},
         {0x41, 0x41}},
        {"extended key with its flag",
         {TypedDown(0xA3, kLlkhfExtended), TypedUp(0xA3, kLlkhfExtended)},
         {0x1A3}},
        {"modifier tapped", {TypedDown(0xA0), TypedUp(0xA0)}, {0xA0}},
        {"modifier held and repeating",
         {TypedDown(0xA0), TypedDown(0xA0), TypedDown(0xA0), TypedUp(0xA0)},
         {0xA0}},
        {"modifier with a key",
         {TypedDown(0xA0), TypedDown(0x51), TypedUp(0x51), TypedUp(0xA0)},
         {0x51}},
        {"Shift+Tab picks nothing",
         {TypedDown(0xA0), TypedDown(0x09), TypedUp(0x09), TypedUp(0xA0)},
         {}},
        {"a repeat after another key is no tap",
         {TypedDown(0xA2), TypedDown(0x43), TypedUp(0x43), TypedDown(0xA2), TypedUp(0xA2)},
         {0x43}},
        {"Alt as a system key", {{kWmSysKeyDown, 0xA4, 0}, {kWmSysKeyUp, 0xA4, kLlkhfUp}}, {0xA4}},
        {"the picture's own keys",
         {TypedDown(0x25, kLlkhfExtended), TypedDown(0x24, kLlkhfExtended),
          TypedDown(0x23, kLlkhfExtended), TypedDown(0x0D), TypedDown(0x0D, kLlkhfExtended),
          TypedDown(0x20), TypedDown(0x09)},
         {}},
        {"a release alone", {TypedUp(0x41)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyPicker picker;
        std::vector<std::uint32_t> picked;
        for (const Typed& t : c.events) {
            if (const auto code = picker.Feed(t.message, KeyboardHookEvent{t.vk, 0, t.flags, 0, 0}))
                picked.push_back(*code);
        }
        EXPECT_EQ(picked, c.picked);
    }
}

TEST(KeyFinderTest, HandsOnTheUsersKeysWhileActiveAndSwallowsNone) {
    KeyFinder finder;
    std::vector<std::uint32_t> seen;
    finder.SetSink([&](std::uint32_t, const KeyboardHookEvent& e) { seen.push_back(e.vkCode); });
    auto feed = [&](std::uint32_t vk, std::uint32_t flags, int hookCode = 0) {
        std::uint32_t message = kWmKeyDown;
        KeyboardHookEvent event{vk, 0, flags, 0, 0};
        return finder.OnHookEvent(hookCode, message, event);
    };
    EXPECT_FALSE(feed(0x41, 0));  // inactive
    finder.SetActive(true);
    EXPECT_FALSE(feed(0x42, 0));
    EXPECT_FALSE(feed(0x43, kLlkhfInjected));  // typed by a program
    EXPECT_FALSE(feed(0x44, 0, -1));           // to be passed on untouched
    finder.SetSink({});
    EXPECT_FALSE(feed(0x45, 0));
    EXPECT_EQ(seen, std::vector<std::uint32_t>{0x42});
}

}  // namespace
}  // namespace keydeck
