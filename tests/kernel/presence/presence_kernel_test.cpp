// Runs as root inside the test VM: the Linux hook with "this keyboard only",
// the pause, the sleep (driven as logind's notice drives it), and udev's
// daemon applying the shipped rules and libinput reading the shipped quirks.
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "input/keyboard_hook.h"
#include "input/sleep_guard.h"
#include "platform/key_injector.h"
#include "platform/linux/evdev_keyboard_hook.h"
#include "platform/linux/uinput_output.h"
#include "platform/virtual_keys.h"
#include "tests/kernel/uhid_boot_keyboard.h"

using namespace keydeck;
using namespace std::chrono_literals;

namespace {

int failures = 0;
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

constexpr std::uint16_t kFamilyVendor = 0x1A2C;
constexpr std::uint16_t kFamilyProduct = 0x6700;
constexpr unsigned char kUsageA = 0x04;

// A -> B for every keyboard it sees; counts what it was asked.
class RemapA final : public IKeyboardHookListener {
public:
    bool OnHookEvent(int&, std::uint32_t&, KeyboardHookEvent& event) override {
        ++calls;
        if (event.vkCode == 'A') event.vkCode = 'B';
        return false;
    }
    std::atomic<int> calls{0};
};

// The key events a node produced since the last call, after a settling pause.
std::vector<std::pair<int, int>> Keys(int fd) {
    std::this_thread::sleep_for(150ms);
    std::vector<std::pair<int, int>> keys;
    input_event ev;
    while (::read(fd, &ev, sizeof ev) == sizeof ev) {
        if (ev.type == EV_KEY) keys.emplace_back(ev.code, ev.value);
    }
    return keys;
}

bool AnyKeyDown(int fd) {
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    ::ioctl(fd, EVIOCGKEY(sizeof keys), keys);
    for (unsigned char b : keys) {
        if (b != 0) return true;
    }
    return false;
}

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), buf.size(), pipe)) out += buf.data();
        ::pclose(pipe);
    }
    return out;
}

bool Exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

// The hidraw node whose HID device is named `hidName`'s prefix ("0003:1A2C:6700.").
std::string HidrawOf(const std::string& hidPrefix) {
    for (int i = 0; i < 500; ++i) {
        for (int n = 0; n < 16; ++n) {
            const std::string link = "/sys/class/hidraw/hidraw" + std::to_string(n) + "/device";
            char target[512] = {};
            if (::readlink(link.c_str(), target, sizeof target - 1) <= 0) continue;
            const std::string t = target;
            if (t.find(hidPrefix) != std::string::npos) return "/dev/hidraw" + std::to_string(n);
        }
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

bool udevRuns = false;

void StartUdev() {
    if (!Exists("/usr/lib/systemd/systemd-udevd") || !Exists("/usr/bin/udevadm")) {
        std::printf("NOT RUN: udev is not installed on the build machine\n");
        return;
    }
    ::mkdir("/run/udev", 0755);
    const std::string out = Run("/usr/lib/systemd/systemd-udevd --daemon");
    udevRuns = Run("/usr/bin/udevadm control --ping; echo rc=$?").find("rc=0") != std::string::npos;
    Check(udevRuns, "udev's daemon runs in the VM " + out);
}

// The shipped rules ask the user's systemd for keydeck.service on the family's
// hidraw node, and only there.
void CheckRules(const std::string& familyHidraw, const std::string& otherHidraw) {
    if (!udevRuns) return;
    Run("/usr/bin/udevadm trigger --action=add --subsystem-match=hidraw --subsystem-match=input; "
        "/usr/bin/udevadm settle -t 10");
    const std::string family = Run("/usr/bin/udevadm info --query=property " + familyHidraw);
    const std::string other = Run("/usr/bin/udevadm info --query=property " + otherHidraw);
    std::printf("udevadm info %s:\n%s", familyHidraw.c_str(), family.c_str());
    Check(family.find("SYSTEMD_USER_WANTS=keydeck.service") != std::string::npos,
          "the family keyboard's hidraw wants keydeck.service");
    Check(family.find(":systemd:") != std::string::npos, "and is tagged for systemd");
    Check(other.find("SYSTEMD_USER_WANTS") == std::string::npos,
          "another keyboard's hidraw wants nothing");
}

// libinput reads the shipped quirks for KeyDeck's output keyboard, and for it only.
void CheckQuirks(const std::string& outputNode, const std::string& otherNode) {
    if (!udevRuns) return;
    if (!Exists("/usr/bin/libinput") || !Exists("/usr/libexec/libinput/libinput-quirks")) {
        std::printf("NOT RUN: libinput-tools is not installed on the build machine\n");
        return;
    }
    Run("/usr/bin/udevadm trigger --action=change --subsystem-match=input; "
        "/usr/bin/udevadm settle -t 10");
    const std::string output =
        Run("/usr/bin/libinput quirks list --data-dir /quirks " + outputNode);
    const std::string other = Run("/usr/bin/libinput quirks list --data-dir /quirks " + otherNode);
    std::printf("libinput quirks list %s: %s", outputNode.c_str(), output.c_str());
    Check(output.find("AttrKeyboardIntegration=internal") != std::string::npos,
          "the output keyboard counts as internal for disable-while-typing");
    Check(other.find("AttrKeyboardIntegration") == std::string::npos,
          "another keyboard keeps libinput's own view");
}

}  // namespace

int main() {
    StartUdev();
    UhidBootKeyboard family("Family keyboard", kFamilyProduct, kFamilyVendor);
    UhidBootKeyboard other("Other keyboard", 0x5678, 0x1234);
    if (!family.ok() || !other.ok()) {
        std::printf("FAIL: no uhid keyboards\n");
        return 1;
    }
    const std::string familyNode = family.Node();
    const std::string otherNode = other.Node();
    Check(!familyNode.empty() && !otherNode.empty(), "both keyboards have event nodes");
    CheckRules(HidrawOf("0003:1A2C:6700."), HidrawOf("0003:1234:5678."));

    KeyboardHook hook;
    hook.SetScope(KeyboardScope{true, kFamilyVendor, kFamilyProduct});
    if (!hook.Install(CreateEvdevKeyboardHook({true}))) {
        std::printf("FAIL: the hook did not install\n");
        return 1;
    }
    RemapA remap;
    hook.AddListener(&remap);
    hook.SetCapture(true);
    const std::string outNode = GetUinputOutput()->DevNode();
    const int outFd = ::open(outNode.c_str(), O_RDONLY | O_NONBLOCK);
    const int otherFd = ::open(otherNode.c_str(), O_RDONLY | O_NONBLOCK);
    Check(outFd >= 0 && otherFd >= 0, "output and other keyboard readable");
    auto typeA = [](UhidBootKeyboard& keyboard) {
        keyboard.Report({kUsageA});
        std::this_thread::sleep_for(30ms);
        keyboard.Report({});
    };
    using Events = std::vector<std::pair<int, int>>;
    const Events remapped{{KEY_B, 1}, {KEY_B, 0}};

    // "This keyboard only": the family's keyboard is taken and remapped, the
    // other passes straight to the system, unasked.
    Check(WaitHeld(familyNode, true, 5s), "this keyboard only: the family's keyboard is taken");
    Check(!HeldByAnother(otherNode), "this keyboard only: the other keyboard is not taken");
    Keys(outFd);
    Keys(otherFd);
    typeA(family);
    Check(Keys(outFd) == remapped, "a typed on the family's keyboard comes out as b");
    const int asked = remap.calls;
    typeA(other);
    Check(Keys(outFd).empty(), "a typed on the other keyboard produces nothing on the output");
    Check(Keys(otherFd) == Events{{KEY_A, 1}, {KEY_A, 0}}, "the other keyboard's a stays a");
    Check(remap.calls == asked, "no listener was asked about the other keyboard");
    CheckQuirks(outNode, otherNode);

    // Every keyboard: the other is taken too.
    hook.SetScope(KeyboardScope{});
    Check(WaitHeld(otherNode, true, 5s), "every keyboard: the other keyboard is taken");
    typeA(other);
    Check(Keys(outFd) == remapped, "every keyboard: a on the other keyboard comes out as b");
    // And back: let go again.
    hook.SetScope(KeyboardScope{true, kFamilyVendor, kFamilyProduct});
    Check(WaitHeld(otherNode, false, 5s), "back to this keyboard only: the other is let go");

    // Pause: nothing taken, every key passes untouched, nobody asked.
    hook.SetPaused(true);
    Check(WaitHeld(familyNode, false, 5s), "paused: the family's keyboard is let go");
    const int beforePause = remap.calls;
    typeA(family);
    Check(Keys(outFd).empty(), "paused: nothing on the output");
    Check(remap.calls == beforePause, "paused: no listener asked");
    hook.SetPaused(false);
    Check(WaitHeld(familyNode, true, 5s), "resumed: the family's keyboard is taken again");
    typeA(family);
    Check(Keys(outFd) == remapped, "resumed: a comes out as b again");

    // Sleep with a key held on the keyboard and one injected: both released
    // before the sleep, the keyboard taken again after it, the lighting sent.
    int relit = 0;
    SleepGuard guard({[&hook](bool sleeping) { hook.SetSleeping(sleeping); }, [&] { ++relit; }});
    auto injector = CreateKeyInjector();
    family.Report({kUsageA});
    injector->SendKeyEvent(0x47, 0, 0, kInjectedEventMarker);  // G down
    std::this_thread::sleep_for(150ms);
    Check(AnyKeyDown(outFd), "before the sleep: keys are down on the output");
    guard.OnPrepareForSleep(true);
    Check(!AnyKeyDown(outFd), "before the sleep: no key is left down on the output");
    Check(!HeldByAnother(familyNode), "asleep: no keyboard is taken");
    Check(relit == 0, "nothing relit before the sleep");
    family.Report({});
    Keys(outFd);
    guard.OnPrepareForSleep(false);
    Check(relit == 1, "after the sleep: the lighting is sent again");
    Check(WaitHeld(familyNode, true, 5s), "after the sleep: the family's keyboard is taken again");
    typeA(family);
    Check(Keys(outFd) == remapped, "after the sleep: a comes out as b");
    Check(!AnyKeyDown(outFd), "after the sleep: no key stuck down");

    hook.RemoveListener(&remap);
    hook.Shutdown();
    ::close(outFd);
    ::close(otherFd);
    std::printf("%s\n", failures == 0 ? "all passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
