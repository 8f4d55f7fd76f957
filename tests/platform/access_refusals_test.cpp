#include "platform/access_refusals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace keydeck {
namespace {

TEST(AccessRefusals, EachAccessIsHandedOutOnceWithItsFirstNode) {
    AccessRefusals refusals;
    EXPECT_TRUE(refusals.TakeNew().empty());

    refusals.Record(DeviceAccess::kKeyOutput, "/dev/uinput");
    refusals.Record(DeviceAccess::kKeyboards, "/dev/input/event3");
    refusals.Record(DeviceAccess::kKeyboards, "/dev/input/event4");  // same access again
    auto fresh = refusals.TakeNew();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].access, DeviceAccess::kKeyOutput);
    EXPECT_EQ(fresh[0].node, "/dev/uinput");
    EXPECT_EQ(fresh[1].access, DeviceAccess::kKeyboards);
    EXPECT_EQ(fresh[1].node, "/dev/input/event3");
    EXPECT_TRUE(refusals.TakeNew().empty()) << "a refusal is told once per start";

    // The keyboard refused later (plugged in after start) is new; the others are not.
    refusals.Record(DeviceAccess::kKeyOutput, "/dev/uinput");
    refusals.Record(DeviceAccess::kKeyboard, "/dev/hidraw2");
    fresh = refusals.TakeNew();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].access, DeviceAccess::kKeyboard);
    EXPECT_EQ(fresh[0].node, "/dev/hidraw2");
    EXPECT_EQ(refusals.All().size(), 3u);
}

bool Recorded(DeviceAccess access) {
    for (const auto& r : GetAccessRefusals().All()) {
        if (r.access == access) return true;
    }
    return false;
}

TEST(NoteRefusedOpen, OnlyALackOfPermissionIsARefusal) {
    // Each access once: the process-wide record keeps the first of each.
    const struct {
        DeviceAccess access;
        int error;
        bool refused;
    } cases[] = {
        {DeviceAccess::kKeyOutput, ENOENT, false},  // no uinput module
        {DeviceAccess::kKeyboard, ENODEV, false},   // unplugged meanwhile
        {DeviceAccess::kKeyboards, EBUSY, false},  {DeviceAccess::kKeyOutput, EACCES, true},
        {DeviceAccess::kKeyboard, EPERM, true},
    };
    for (const auto& c : cases) {
        // Where the tests share one process (Windows), another may have
        // recorded an access first; a record is never taken back.
        const bool before = Recorded(c.access);
        NoteRefusedOpen(c.access, "/dev/node", c.error);
        EXPECT_EQ(Recorded(c.access), before || c.refused) << c.error;
    }
}

TEST(AccessRefusals, RecordsFromManyThreadsKeepOneEntryPerAccess) {
    AccessRefusals refusals;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&refusals, t] {
            for (int i = 0; i < 200; ++i) {
                refusals.Record(static_cast<DeviceAccess>((t + i) % 3),
                                "/dev/node" + std::to_string(i));
            }
        });
    }
    std::vector<AccessRefusal> taken;
    for (int i = 0; i < 50; ++i) {
        for (auto& r : refusals.TakeNew()) taken.push_back(r);
    }
    for (auto& th : threads) th.join();
    for (auto& r : refusals.TakeNew()) taken.push_back(r);
    std::set<DeviceAccess> kinds;
    for (const auto& r : taken) EXPECT_TRUE(kinds.insert(r.access).second);
    EXPECT_EQ(kinds.size(), 3u);
}

TEST(AccessRefusalText, NamesTheDeviceAndTheFixForEveryAccess) {
    const struct {
        DeviceAccess access;
        const char* names;
    } cases[] = {
        {DeviceAccess::kKeyboard, "the keyboard"},
        {DeviceAccess::kKeyOutput, "/dev/uinput"},
        {DeviceAccess::kKeyboards, "/dev/input/event*"},
    };
    std::set<std::string> texts;
    for (const auto& c : cases) {
        const std::string text = AccessRefusalText(c.access);
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
        EXPECT_NE(text.find("70-keydeck.rules"), std::string::npos) << text;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 3u);
}

// What is missing or taken is fixed elsewhere than in the access rules.
TEST(AccessRefusalText, MissingAndHeldNodesNameTheirOwnFix) {
    const struct {
        DeviceAccess access;
        const char* names;
        const char* fix;
    } cases[] = {
        {DeviceAccess::kKeyOutputMissing, "/dev/uinput", "sudo modprobe uinput"},
        {DeviceAccess::kKeyboardsMissing, "/dev/input/event*", "sudo modprobe evdev"},
        {DeviceAccess::kKeyboardHeld, "%1", "Stop the other key remapper"},
    };
    for (const auto& c : cases) {
        const std::string text = AccessRefusalText(c.access);
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
        EXPECT_NE(text.find(c.fix), std::string::npos) << text;
    }
}

// An open of /dev/uinput that finds no node is told as missing, not refused.
TEST(AccessRefusals, AMissingOutputNodeIsToldApartFromARefusedOne) {
    const struct {
        int error;
        bool recorded;
        DeviceAccess access;
    } cases[] = {
        {ENOENT, true, DeviceAccess::kKeyOutputMissing},
        {ENODEV, true, DeviceAccess::kKeyOutputMissing},
        {EACCES, true, DeviceAccess::kKeyOutput},
        {EBUSY, false, DeviceAccess::kKeyOutput},
    };
    for (const auto& c : cases) {
        const auto before = GetAccessRefusals().All();
        GetAccessRefusals().TakeNew();
        NoteFailedOutputOpen("/dev/uinput", c.error);
        const auto fresh = GetAccessRefusals().TakeNew();
        const bool known = std::any_of(before.begin(), before.end(), [&](const AccessRefusal& r) {
            return r.access == c.access;
        });
        if (c.recorded && !known) {
            ASSERT_EQ(fresh.size(), 1u) << c.error;
            EXPECT_EQ(fresh[0].access, c.access);
        } else {
            EXPECT_TRUE(fresh.empty()) << c.error;
        }
    }
}

}  // namespace
}  // namespace keydeck
