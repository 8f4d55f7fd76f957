// Runs as root inside a VM with uhid and hid-generic loaded: creates the
// keyboard as a uhid device and drives discovery, HidDevice, the protocol and
// the device notices through the Linux backend against it.

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "device/device_notice_filter.h"
#include "device/hid_device.h"
#include "device/hid_discovery.h"
#include "platform/dispatcher.h"
#include "protocol/device_status.h"
#include "protocol/lighting_commands.h"
#include "protocol/pacing.h"
#include "tests/kernel/uhid_keyboard.h"

namespace keydeck {
namespace {

using namespace std::chrono_literals;

class NullWindow final : public IDeviceStatusWindow {
public:
    MessageResult ShowWarning(std::string_view, bool, MessageButtons) override {
        return MessageResult::kOk;
    }
    std::string Translate(std::string_view text) override { return std::string(text); }
    void SetVersionText(std::string_view text) override { version = text; }
    void ResetMacroEditorSettings() override {}
    void ClearKeyAssignments() override {}
    void ResetLedEffects() override {}
    void ResetSideLight() override {}
    void ShowSideLightPanel(bool) override {}
    void ShowMainLightingPanel(bool) override {}
    void ClearKeyMarks() override {}
    void RefreshKeyMarks() override {}
    void DestroyWindow() override { destroyed = true; }

    std::string version;
    bool destroyed = false;
};

const DeviceIdentity kIdentity{0x1A2C, 0x6700, 1, 1};

class HidKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.ok()) << "/dev/uhid: " << std::strerror(errno);
        ASSERT_TRUE(keyboard.Create());
        ASSERT_TRUE(WaitForHidraw()) << "no hidraw node appeared";
        platform = CreateSystemHidPlatform();
    }

    UhidKeyboard keyboard;
    std::unique_ptr<IHidPlatform> platform;
};

TEST_F(HidKernelTest, DiscoveryFindsTheVendorCollection) {
    const auto all = FindHidInterfaces(*platform, DeviceIdentity{0x1A2C, 0x6700, 1, -1});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0].path.find("hid#vid_1a2c&pid_6700&mi_01&col01#hidraw"), std::string::npos)
        << all[0].path;
    EXPECT_NE(all[1].path.find("&mi_01&col02#"), std::string::npos) << all[1].path;
    EXPECT_EQ(all[0].releaseNumber, 0);  // no USB device above a uhid one
    EXPECT_EQ(all[0].usagePage, 0xFF00);
    EXPECT_EQ(all[0].usage, 1);
    EXPECT_EQ(all[1].usagePage, 0x01);
    EXPECT_EQ(all[1].usage, 0x06);

    const auto chosen = FindHidInterfaces(*platform, kIdentity);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].path, all[0].path);
    EXPECT_TRUE(FindHidInterfaces(*platform, DeviceIdentity{0x1A2C, 0x6700, 0, -1}).empty());
}

TEST_F(HidKernelTest, ReportsArriveByteExact) {
    HidDevice device(*platform);
    ASSERT_TRUE(device.Open(kIdentity, nullptr, kHidDefaultAccess));
    EXPECT_EQ(device.capabilities().outputReportByteLength, 8);
    EXPECT_EQ(device.capabilities().featureReportByteLength, 8);
    keyboard.Take();

    SteadyClock clock;
    CommandPacer pacer(clock);
    LedEffectStore effects;
    SideLightStore sides;
    SendMainLighting(device, pacer, effects, 20);
    SendSideLight(device, pacer, sides, 4);
    MakeStartupLightingTask(device, effects, 20)();

    NullWindow window;
    DeviceStatus status(device, pacer, window);
    status.QueryFirmwareVersion();
    EXPECT_EQ(status.firmwareVersion, 0x0190);
    status.ShowFirmwareVersion();
    EXPECT_EQ(window.version, "Firmware: v1.144");

    status.RestoreFactorySettings();
    std::vector<Received> got;
    for (int i = 0; i < 200 && got.size() < 6; ++i) {
        for (auto& r : keyboard.Take()) got.push_back(std::move(r));
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(got.size(), 6u);
    const Bytes expected[] = {
        {0x07, 0xFF, 0xFF, 0x14, 0x05, 0x01, 0x00, 0x00},
        {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x74, 0x00},
        {0x07, 0xFF, 0xFF, 0x14, 0x05, 0x01, 0x00, 0x01},
        {0x07, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].kind, Received::kSetFeature) << i;
        EXPECT_EQ(got[i].reportNumber, 7) << i;
        EXPECT_EQ(got[i].bytes, expected[i]) << i;
    }
    EXPECT_EQ(got[4].kind, Received::kGetFeature);
    EXPECT_EQ(got[4].reportNumber, 7);
    EXPECT_EQ(got[5].kind, Received::kOutput);
    EXPECT_EQ(got[5].bytes, (Bytes{0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}));
}

TEST_F(HidKernelTest, RemovalAndArrivalReachTheFilter) {
    QueueDispatcher dispatcher;
    std::vector<DeviceNotice> notices;
    auto source = platform->WatchDeviceNotices(
        dispatcher, [&](const DeviceNotice& n) { notices.push_back(n); });
    ASSERT_NE(source, nullptr);

    HidDevice device(*platform);
    NullWindow window;
    SteadyClock clock;
    CommandPacer pacer(clock);
    DeviceStatus status(device, pacer, window);
    ASSERT_TRUE(device.Open(kIdentity, nullptr, kHidDefaultAccess));
    status.restoring = true;  // as after a factory restore: the window stays

    keyboard.Destroy();
    dispatcher.RunFor(5s, [&] { return notices.size() >= 2; });
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& n : notices) EXPECT_EQ(n.event, kDeviceRemoveComplete);
    EXPECT_TRUE(DeviceNoticeMatches(notices[0], kIdentity)) << notices[0].path;
    EXPECT_FALSE(DeviceNoticeMatches(notices[1], kIdentity)) << notices[1].path;
    for (const auto& n : notices) status.OnDeviceChange(n, kIdentity);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(window.destroyed);

    notices.clear();
    ASSERT_TRUE(keyboard.Create());
    dispatcher.RunFor(5s, [&] { return notices.size() >= 2; });
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& n : notices) EXPECT_EQ(n.event, kDeviceArrival);
    EXPECT_TRUE(DeviceNoticeMatches(notices[0], kIdentity)) << notices[0].path;
    for (const auto& n : notices) status.OnDeviceChange(n, kIdentity);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_FALSE(status.restoring);
    EXPECT_EQ(status.firmwareVersion, 0x0190);
}

TEST_F(HidKernelTest, OpenWithoutPermissionSaysWhichRuleIsMissing) {
    const auto found = FindHidInterfaces(*platform, kIdentity);
    ASSERT_EQ(found.size(), 1u);
    const std::string node = "/dev/" + found[0].path.substr(found[0].path.find("#hidraw") + 1,
                                                            found[0].path.rfind('#') -
                                                                found[0].path.find("#hidraw") - 1);
    ASSERT_EQ(chmod(node.c_str(), 0600), 0);
    // Root passes any mode; drop to another user for the open.
    std::string line;
    if (fork() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const auto result = platform->Open(found[0].path, kHidAccessRead | kHidAccessWrite, 3);
        _exit(result.error == HidOpenError::kPermissionDenied ? 0 : 4);
    }
    int status = 0;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace keydeck
