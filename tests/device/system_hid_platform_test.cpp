#include <gtest/gtest.h>

#include "device/hid_discovery.h"
#include "device/hid_path.h"
#include "platform/dispatcher.h"
#include "tests/device/log_capture.h"

namespace keydeck {
namespace {

// The machines that build and test have no keyboard; these check that the
// system backend holds up without one. What it does with a keyboard present
// (enumeration, notices, their end with the source) is checked in the VM.
TEST(SystemHidPlatform, DiscoveryLogsTheHidClassFirst) {
    auto platform = CreateSystemHidPlatform();
    ASSERT_NE(platform, nullptr);
    LogCapture log;
    FindHidInterfaces(*platform, DeviceIdentity{0x1a2c, 0x6700, 1, 1});
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), "got classs: guid={4d1e55b2-f16f-11cf-88cb001111000030}\n");
}

TEST(SystemHidPlatform, OpeningAnAbsentInterfaceFails) {
    auto platform = CreateSystemHidPlatform();
    const std::string path =
        "\\\\?\\hid#vid_1a2c&pid_6700&mi_01&col01#hidraw999#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const HidOpenResult result = platform->Open(path, kHidAccessRead | kHidAccessWrite, 3);
    EXPECT_EQ(result.connection, nullptr);
    EXPECT_NE(result.error, HidOpenError::kNone);
    EXPECT_FALSE(platform->QueryCapabilities(path).has_value());
}

// The source starts on a machine without devices, and its destruction ends
// its watcher (a hang here times the test out).
TEST(SystemHidPlatform, NoticeSourceStartsAndStops) {
    auto platform = CreateSystemHidPlatform();
    QueueDispatcher dispatcher;
    auto source = platform->WatchDeviceNotices(dispatcher, [](const DeviceNotice&) {});
    ASSERT_NE(source, nullptr);
    source.reset();
}

}  // namespace
}  // namespace keydeck
