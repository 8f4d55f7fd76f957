// How one evdev key event becomes the hook's event: the message Windows would
// choose, the flags and the time stamp, given the Alt and Ctrl keys held.
#include "platform/linux/evdev_hook_event.h"

#include <linux/input.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/virtual_keys.h"

namespace keydeck {
namespace {

constexpr int kRelease = 0;
constexpr int kPress = 1;
constexpr int kRepeat = 2;
constexpr std::uint32_t kAlt = kLlkhfAltDown;
constexpr std::uint32_t kExt = kLlkhfExtended;
constexpr std::uint32_t kUp = kLlkhfUp;
constexpr std::uint32_t kInj = kLlkhfInjected;

struct Case {
    const char* what;
    std::uint16_t code;
    int value;
    HookModifiers before;
    std::uint32_t message;
    std::uint32_t flags;
    HookModifiers after;
    bool injected = false;
};

// Every way the held modifiers and the key itself choose between the plain and
// the system-key messages, and what each event leaves held.
const std::vector<Case> kCases = {
    {"plain key", KEY_A, kPress, {}, kWmKeyDown, 0, {}},
    {"plain release", KEY_A, kRelease, {}, kWmKeyUp, kUp, {}},
    {"key with Alt held", KEY_A, kPress, {1, 0}, kWmSysKeyDown, kAlt, {1, 0}},
    {"release with Alt held", KEY_A, kRelease, {1, 0}, kWmSysKeyUp, kUp | kAlt, {1, 0}},
    {"key with both Alts held", KEY_A, kPress, {2, 0}, kWmSysKeyDown, kAlt, {2, 0}},
    {"key with Ctrl held", KEY_A, kPress, {0, 1}, kWmKeyDown, 0, {0, 1}},
    {"key with Ctrl and Alt held", KEY_A, kPress, {1, 1}, kWmKeyDown, kAlt, {1, 1}},
    {"release with Ctrl and Alt held", KEY_A, kRelease, {1, 1}, kWmKeyUp, kUp | kAlt, {1, 1}},
    {"left Alt pressed", KEY_LEFTALT, kPress, {}, kWmSysKeyDown, kAlt, {1, 0}},
    {"left Alt released", KEY_LEFTALT, kRelease, {1, 0}, kWmSysKeyUp, kUp | kAlt, {}},
    {"right Alt pressed", KEY_RIGHTALT, kPress, {}, kWmSysKeyDown, kAlt | kExt, {1, 0}},
    {"right Alt released", KEY_RIGHTALT, kRelease, {1, 0}, kWmSysKeyUp, kUp | kAlt | kExt, {}},
    {"second Alt pressed", KEY_RIGHTALT, kPress, {1, 0}, kWmSysKeyDown, kAlt | kExt, {2, 0}},
    {"one of two Alts released", KEY_LEFTALT, kRelease, {2, 0}, kWmSysKeyUp, kUp | kAlt, {1, 0}},
    {"Alt repeating", KEY_LEFTALT, kRepeat, {1, 0}, kWmSysKeyDown, kAlt, {1, 0}},
    {"Alt pressed with Ctrl held", KEY_LEFTALT, kPress, {0, 1}, kWmKeyDown, kAlt, {1, 1}},
    {"Alt released with Ctrl held", KEY_LEFTALT, kRelease, {1, 1}, kWmKeyUp, kUp | kAlt, {0, 1}},
    {"Ctrl pressed with Alt held", KEY_LEFTCTRL, kPress, {1, 0}, kWmKeyDown, kAlt, {1, 1}},
    {"Ctrl released with Alt held", KEY_LEFTCTRL, kRelease, {1, 1}, kWmKeyUp, kUp | kAlt, {1, 0}},
    {"right Ctrl pressed", KEY_RIGHTCTRL, kPress, {}, kWmKeyDown, kExt, {0, 1}},
    {"right Ctrl released", KEY_RIGHTCTRL, kRelease, {0, 1}, kWmKeyUp, kUp | kExt, {}},
    {"Ctrl repeating", KEY_LEFTCTRL, kRepeat, {0, 1}, kWmKeyDown, 0, {0, 1}},
    {"F10 alone", KEY_F10, kPress, {}, kWmSysKeyDown, 0, {}},
    {"F10 released", KEY_F10, kRelease, {}, kWmSysKeyUp, kUp, {}},
    {"F10 with Ctrl held", KEY_F10, kPress, {0, 1}, kWmSysKeyDown, 0, {0, 1}},
    {"F10 with Ctrl and Alt held", KEY_F10, kPress, {1, 1}, kWmSysKeyDown, kAlt, {1, 1}},
    {"F9 is no system key", KEY_F9, kPress, {}, kWmKeyDown, 0, {}},
    {"key repeating", KEY_A, kRepeat, {}, kWmKeyDown, 0, {}},
    {"key repeating with Alt held", KEY_A, kRepeat, {1, 0}, kWmSysKeyDown, kAlt, {1, 0}},
    {"extended key", KEY_INSERT, kPress, {}, kWmKeyDown, kExt, {}},
    {"keypad Enter is extended", KEY_KPENTER, kRelease, {}, kWmKeyUp, kUp | kExt, {}},
    {"injected key", KEY_A, kPress, {}, kWmKeyDown, kInj, {}, true},
    {"injected extended release with Alt held",
     KEY_INSERT,
     kRelease,
     {1, 0},
     kWmSysKeyUp,
     kUp | kAlt | kExt | kInj,
     {1, 0},
     true},
    {"injected Alt", KEY_LEFTALT, kPress, {}, kWmSysKeyDown, kAlt | kInj, {1, 0}, true},
};

TEST(EvdevHookEventTest, MessageFlagsAndHeldModifiers) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto t = TranslateEvdevKey({c.code, c.value, 5, 0, c.injected}, c.before);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->message, c.message);
        EXPECT_EQ(t->event.flags, c.flags);
        EXPECT_EQ(t->after, c.after);
        EXPECT_EQ(t->event.extraInfo, 0u);
    }
}

TEST(EvdevHookEventTest, KeyCodes) {
    struct Row {
        std::uint16_t code;
        std::uint32_t vk;
        std::uint32_t scan;
    };
    for (const auto& r : {Row{KEY_A, 0x41, 0x1E}, Row{KEY_RIGHTALT, kVkRightAlt, 0x38},
                          Row{KEY_KPENTER, 0x0D, 0x1C}}) {
        const auto t = TranslateEvdevKey({r.code, kPress, 0, 0, false}, {});
        ASSERT_TRUE(t.has_value()) << r.code;
        EXPECT_EQ(t->event.vkCode, r.vk) << r.code;
        EXPECT_EQ(t->event.scanCode, r.scan) << r.code;
    }
}

// Milliseconds of the event's own stamp, truncated, wrapping at 32 bits.
TEST(EvdevHookEventTest, TimeStamp) {
    struct Row {
        std::int64_t sec;
        std::int64_t usec;
        std::uint32_t ms;
    };
    for (const auto& r :
         {Row{0, 0, 0}, Row{0, 999, 0}, Row{0, 1000, 1}, Row{12, 345678, 12345},
          Row{4294967, 295999, 4294967295u}, Row{4294967, 296000, 0}, Row{4294968, 999, 704}}) {
        const auto t = TranslateEvdevKey({KEY_A, kPress, r.sec, r.usec, false}, {});
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->event.time, r.ms) << r.sec << " s " << r.usec << " us";
    }
}

// A key the hook has no virtual-key code for passes untranslated and leaves
// the held modifiers alone.
TEST(EvdevHookEventTest, KeyWithoutVirtualKey) {
    EXPECT_FALSE(TranslateEvdevKey({KEY_RESERVED, kPress, 0, 0, false}, {1, 1}).has_value());
    EXPECT_FALSE(TranslateEvdevKey({KEY_MAX, kRelease, 0, 0, false}, {}).has_value());
}

// The key that goes out for an event the listeners may have changed.
TEST(EvdevHookEventTest, OutputKeyOfChangedEvent) {
    KeyboardHookEvent event;
    event.vkCode = 0x41;
    EXPECT_EQ(EvdevCodeForHookEvent(KEY_A, 0x41, event), KEY_A);
    event.vkCode = 0x42;
    EXPECT_EQ(EvdevCodeForHookEvent(KEY_A, 0x41, event), KEY_B);
    event.vkCode = kVkRightControl;
    event.flags = kLlkhfExtended;
    EXPECT_EQ(EvdevCodeForHookEvent(KEY_A, 0x41, event), KEY_RIGHTCTRL);
    event.vkCode = 0x0D;  // Enter: the extended mark picks the keypad's
    EXPECT_EQ(EvdevCodeForHookEvent(KEY_A, 0x41, event), KEY_KPENTER);
    event.flags = 0;
    EXPECT_EQ(EvdevCodeForHookEvent(KEY_A, 0x41, event), KEY_ENTER);
    event.vkCode = 0xFF;  // no key: the original goes out
    EXPECT_EQ(EvdevCodeForHookEvent(KEY_A, 0x41, event), KEY_A);
}

}  // namespace
}  // namespace keydeck
