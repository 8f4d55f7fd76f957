// Runs as root inside a VM (devtmpfs nodes are root-only there, as on a desktop
// without KeyDeck's udev rules). Each case runs in a child process that drops to
// an ordinary user, so the process-wide record and output device start empty,
// and checks which refused accesses the failed opens recorded.

#include <fcntl.h>
#include <grp.h>
#include <linux/uhid.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/hid_discovery.h"
#include "platform/access_refusals.h"
#include "platform/hid_platform.h"
#include "platform/linux/evdev_keyboard_hook.h"
#include "platform/linux/uinput_output.h"

namespace keydeck {
namespace {

using namespace std::chrono_literals;

// A vendor collection with feature report 7, then a keyboard collection, so the
// device has both a hidraw node and an event node with keys.
const uint8_t kDescriptor[] = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x07, 0x09, 0x01, 0xB1, 0x02, 0xC0, 0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05,
    0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95,
    0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0,
};

class UhidKeyboard {
public:
    UhidKeyboard() : fd_(::open("/dev/uhid", O_RDWR | O_CLOEXEC)) {
        if (fd_ < 0) return;
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        std::strcpy(reinterpret_cast<char*>(ev.u.create2.name), "KeyDeck access test keyboard");
        std::strcpy(reinterpret_cast<char*>(ev.u.create2.phys), "usb-keydeck-access/input1");
        ev.u.create2.rd_size = sizeof kDescriptor;
        ev.u.create2.bus = 0x03;
        ev.u.create2.vendor = 0x1A2C;
        ev.u.create2.product = 0x6700;
        std::memcpy(ev.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        created_ = ::write(fd_, &ev, sizeof ev) == sizeof ev;
    }
    ~UhidKeyboard() {
        if (fd_ < 0) return;
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        if (created_) (void)!::write(fd_, &ev, sizeof ev);
        ::close(fd_);
    }
    bool created() const { return created_; }

private:
    int fd_;
    bool created_ = false;
};

bool WaitForNodes() {
    for (int i = 0; i < 300; ++i) {
        bool hidraw = false, event = false;
        for (const auto& e : std::filesystem::directory_iterator("/dev")) {
            hidraw = hidraw || e.path().filename().string().starts_with("hidraw");
        }
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/dev/input", ec)) {
            event = event || e.path().filename().string().starts_with("event");
        }
        if (hidraw && event) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool DropToOrdinaryUser() {
    const uid_t nobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
           ::setresuid(nobody, nobody, nobody) == 0;
}

std::string Describe(const std::vector<AccessRefusal>& refusals) {
    std::string text;
    for (const auto& r : refusals) {
        text += std::to_string(static_cast<int>(r.access)) + ":" + r.node + " ";
    }
    return text;
}

// Runs `body` in a child; its exit code is the verdict, its output explains.
void InChild(const std::function<bool()>& body) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's lines above";
}

bool InstallHook() {
    // The test keyboard is a uhid device, which counts as virtual.
    auto hook = CreateEvdevKeyboardHook({true});
    return hook->Install([](int&, std::uint32_t&, KeyboardHookEvent&) { return false; });
}

const DeviceIdentity kIdentity{0x1A2C, 0x6700, 1, 1};

class AccessKernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::getuid(), 0u) << "the VM runs tests as root";
        ASSERT_TRUE(keyboard.created()) << "/dev/uhid: " << std::strerror(errno);
        ASSERT_TRUE(WaitForNodes()) << "no hidraw or event node appeared";
    }
    UhidKeyboard keyboard;
};

TEST_F(AccessKernelTest, WithAccessNothingIsRecorded) {
    InChild([] {
        auto platform = CreateSystemHidPlatform();
        const auto found = FindHidInterfaces(*platform, kIdentity);
        const bool hooked = InstallHook();
        const auto refusals = GetAccessRefusals().All();
        std::printf("found %zu, hooked %d, refusals: %s\n", found.size(), hooked,
                    Describe(refusals).c_str());
        return found.size() == 1 && hooked && refusals.empty();
    });
}

TEST_F(AccessKernelTest, TheKeyboardsHidrawNodeRefused) {
    InChild([] {
        if (!DropToOrdinaryUser()) return false;
        auto platform = CreateSystemHidPlatform();
        FindHidInterfaces(*platform, kIdentity);
        const auto refusals = GetAccessRefusals().All();
        std::printf("refusals: %s\n", Describe(refusals).c_str());
        return refusals.size() == 1 && refusals[0].access == DeviceAccess::kKeyboard &&
               refusals[0].node.starts_with("/dev/hidraw");
    });
}

TEST_F(AccessKernelTest, UinputRefused) {
    InChild([] {
        if (!DropToOrdinaryUser()) return false;
        const bool hooked = InstallHook();
        const auto refusals = GetAccessRefusals().All();
        std::printf("hooked %d, refusals: %s\n", hooked, Describe(refusals).c_str());
        // Both are told at once: the event nodes are refused to this user too.
        return !hooked && refusals.size() == 2 && refusals[0].access == DeviceAccess::kKeyboards &&
               refusals[1].access == DeviceAccess::kKeyOutput && refusals[1].node == "/dev/uinput";
    });
}

TEST_F(AccessKernelTest, TheKeyboardsEventNodesRefused) {
    InChild([] {
        // The output keyboard is made while still allowed; only reading is refused.
        std::string error;
        if (!GetUinputOutput()->Open(error)) {
            std::printf("uinput as root: %s\n", error.c_str());
            return false;
        }
        if (!DropToOrdinaryUser()) return false;
        const bool hooked = InstallHook();
        const auto refusals = GetAccessRefusals().All();
        std::printf("hooked %d, refusals: %s\n", hooked, Describe(refusals).c_str());
        return !hooked && refusals.size() == 1 && refusals[0].access == DeviceAccess::kKeyboards &&
               refusals[0].node.starts_with("/dev/input/event");
    });
}

}  // namespace
}  // namespace keydeck
