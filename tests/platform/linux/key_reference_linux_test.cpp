// The evdev table against the reference: every key both ways, and from the
// kernel's code through the decision core to the picture's code.
#include <gtest/gtest.h>

#include <memory>

#include "input/key_decision.h"
#include "platform/linux/evdev_key_table.h"
#include "platform/virtual_keys.h"
#include "stores/key_names.h"
#include "tests/platform/key_reference.h"

namespace keydeck {
namespace {

using reference::kReferenceKeys;

TEST(KeyReferenceLinuxTest, EveryKeyReadsAsTheReferenceSays) {
    for (const auto& row : kReferenceKeys) {
        const auto key = EvdevToWindowsKey(row.evdev);
        ASSERT_TRUE(key.has_value()) << row.name;
        EXPECT_EQ(key->vk, row.vk) << row.name;
        EXPECT_EQ(key->scanCode, row.scan) << row.name;
        EXPECT_EQ(key->extended, row.extended) << row.name;
    }
}

TEST(KeyReferenceLinuxTest, EveryKeyIsSentAsItsOwnEvdevKey) {
    for (const auto& row : kReferenceKeys) {
        if (!row.sentBack) continue;
        EXPECT_EQ(WindowsKeyToEvdev(row.vk, row.extended), std::optional<std::uint16_t>(row.evdev))
            << row.name;
    }
}

TEST(KeyReferenceLinuxTest, TheKernelsKeyReachesTheAssignmentOnThePicturesCode) {
    for (const auto& row : kReferenceKeys) {
        const auto key = EvdevToWindowsKey(row.evdev);
        ASSERT_TRUE(key.has_value()) << row.name;
        HookSnapshot snapshot;
        snapshot.connected = true;
        KeyRecord record;
        record.code = static_cast<std::int32_t>(MakeKeyCode(row.vk, row.extended));
        record.type = AssignmentType::Key;
        record.items.push_back({0x42, 0, 0, ""});
        snapshot.records.push_back(record);
        HookThreadState state;
        KeyboardHookEvent event;
        event.vkCode = key->vk;
        event.scanCode = key->scanCode;
        event.flags = key->extended ? kLlkhfExtended : 0;
        const reference::NothingQueued queue;
        const KeyDecision decision = DecideKeyEvent(std::make_shared<const HookTable>(snapshot),
                                                    state, kWmKeyDown, event, queue);
        EXPECT_TRUE(decision.swallow) << row.name;
        EXPECT_EQ(decision.sendCount, 1u) << row.name;
    }
}

}  // namespace
}  // namespace keydeck
