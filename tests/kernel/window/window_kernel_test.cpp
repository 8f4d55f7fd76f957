// Runs as root inside a VM with uhid, hid-generic, uinput and evdev loaded:
// starts the real keydeck program ("-hid", Qt's offscreen platform) against a
// uhid keyboard that answers the version query, and checks what the keyboard
// receives, what a second keyboard's keys become, and that the program ends
// when the keyboard goes.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "tests/kernel/uhid_boot_keyboard.h"
#include "tests/kernel/uhid_keyboard.h"

namespace keydeck {
namespace {

using namespace std::chrono_literals;

// Where the harness puts the program, its uires and its settings.
constexpr const char* kProgram = "/keydeck/keydeck";

const Bytes kVersionQuery{0x07, 0xF1, 0, 0, 0, 0, 0, 0};
// Factory effect 20 in the window's byte layout (selection 1 goes out as 0).
const Bytes kFactoryLighting{0x07, 0xFF, 0xFF, 0x14, 0x05, 0x01, 0x00, 0x00};

class Program {
public:
    bool Start(std::initializer_list<const char*> args = {"-hid"}, const char* path = kProgram) {
        std::vector<char*> argv{const_cast<char*>(path)};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_RUNTIME_DIR", "/tmp", 1);
            setenv("HOME", "/tmp", 1);
            execv(path, argv.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    // The exit code once the program ended within `limit`.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

TEST(WindowKernelTest, ProgramQueriesTheVersionSendsStartupLightingAndEndsOnRemoval) {
    UhidKeyboard keyboard(0x01, 0x02);
    ASSERT_TRUE(keyboard.ok()) << "/dev/uhid: " << std::strerror(errno);
    ASSERT_TRUE(keyboard.Create());
    ASSERT_TRUE(WaitForHidraw()) << "no hidraw node appeared";

    Program program;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(program.Start());
    std::vector<Received> got;
    // The version query, and a lighting report at least `gap` after it.
    auto reached = [&](std::chrono::milliseconds gap) {
        std::optional<std::chrono::steady_clock::time_point> queried;
        for (const Received& r : got) {
            if (r.kind != Received::kSetFeature) continue;
            if (r.bytes == kVersionQuery && !queried) queried = r.at;
            if (queried && r.bytes == kFactoryLighting && r.at - *queried >= gap) return true;
        }
        return false;
    };
    // Generous: Qt starts slowly under emulation.
    const auto deadline = started + 60s;
    while (std::chrono::steady_clock::now() < deadline && !reached(1500ms)) {
        std::this_thread::sleep_for(50ms);
        for (Received& r : keyboard.Take()) got.push_back(std::move(r));
        ASSERT_FALSE(program.WaitForExit(0ms).has_value()) << "keydeck ended early";
    }
    ASSERT_FALSE(got.empty()) << "nothing reached the keyboard";
    EXPECT_EQ(got[0].kind, Received::kSetFeature);
    EXPECT_EQ(got[0].bytes, kVersionQuery);
    // The start-up report leaves about 2 s after the version was read (the
    // list's own report may leave at once, before it).
    EXPECT_TRUE(reached(1500ms)) << "no start-up lighting report";
    // Nothing else: one report at once at most, then the start-up report.
    size_t lighting = 0;
    for (const Received& r : got) lighting += r.bytes.size() > 1 && r.bytes[1] == 0xFF;
    EXPECT_GE(lighting, 1u);
    EXPECT_LE(lighting, 2u);

    // Unplugged outside a factory restore: the program ends.
    keyboard.Destroy();
    const std::optional<int> code = program.WaitForExit(30s);
    ASSERT_TRUE(code.has_value()) << "keydeck kept running after the keyboard went";
    EXPECT_EQ(*code, 1);  // the message loop's result when the window closes
}

// A session bus of its own, for the command line to reach the program.
class SessionBus {
public:
    static constexpr const char* kAddress = "unix:path=/tmp/keydeck-test-bus";
    bool Start() {
        if (!bus_.Start({"--config-file=/keydeck-test/session-bus.conf", "--nofork"},
                        "/usr/bin/dbus-daemon"))
            return false;
        for (int i = 0; i < 500; ++i) {
            struct stat st {};
            if (::stat("/tmp/keydeck-test-bus", &st) == 0) {
                setenv("DBUS_SESSION_BUS_ADDRESS", kAddress, 1);
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    ~SessionBus() { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

private:
    Program bus_;
};

// A record that turns the key `code` into the key `to` (virtual-key codes).
std::string KeyRecordXml(int code, int to) {
    return "<?xml version=\"1.0\"?>\n<record code=\"" + std::to_string(code) +
           "\" type=\"1\" repeat=\"0\"><item code=\"" + std::to_string(to) +
           "\" state=\"0\" delay=\"0\"/></record>\n";
}

// Key events (code, value) that arrived on `fd` until `count` came or `limit` passed.
std::vector<std::pair<int, int>> ReadKeys(int fd, std::size_t count,
                                          std::chrono::milliseconds limit) {
    std::vector<std::pair<int, int>> keys;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (keys.size() < count && std::chrono::steady_clock::now() < end) {
        input_event ev{};
        if (::read(fd, &ev, sizeof ev) == sizeof ev) {
            if (ev.type == EV_KEY) keys.emplace_back(ev.code, ev.value);
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    return keys;
}

// A key held across a switch made from the command line ends as it was
// pressed; the keys typed after it follow the new profile.
TEST(WindowKernelTest, AKeyHeldAcrossAProfileSwitchFromTheCommandLineEndsAsItWasPressed) {
    // The default profile turns A into B; "Game" turns it into C.
    std::ofstream("/keydeck/record.xml") << KeyRecordXml('A', 'B');
    std::filesystem::create_directories("/keydeck/profiles/Game");
    std::ofstream("/keydeck/profiles/Game/record.xml") << KeyRecordXml('A', 'C');

    SessionBus bus;
    ASSERT_TRUE(bus.Start()) << "no session bus";
    UhidKeyboard keyboard(0x01, 0x02);
    ASSERT_TRUE(keyboard.ok() && keyboard.Create());
    ASSERT_TRUE(WaitForHidraw());
    UhidBootKeyboard typist("KeyDeck test typist");
    const std::string typistNode = typist.Node();
    ASSERT_FALSE(typistNode.empty());

    Program program;
    ASSERT_TRUE(program.Start());
    // Generous: Qt starts slowly under emulation.
    ASSERT_TRUE(WaitHeld(typistNode, true, 90s)) << "keydeck did not take the keyboard";
    std::string outNode;
    for (int i = 0; i < 20 && outNode.empty(); ++i)
        outNode = WaitForNode("KeyDeck virtual keyboard");
    ASSERT_FALSE(outNode.empty()) << "no output keyboard";
    const int out = ::open(outNode.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(out, 0);

    typist.Report({0x04});  // A down
    EXPECT_EQ(ReadKeys(out, 1, 20s), (std::vector<std::pair<int, int>>{{KEY_B, 1}}));
    keyboard.Take();

    Program command;
    ASSERT_TRUE(command.Start({"profile", "Game"}));
    EXPECT_EQ(command.WaitForExit(90s), std::optional<int>(0));
    // The switch sends the profile's lighting.
    bool lighting = false;
    for (int i = 0; i < 400 && !lighting; ++i) {
        for (const Received& r : keyboard.Take())
            lighting |= r.kind == Received::kSetFeature && r.bytes.size() > 1 && r.bytes[1] == 0xFF;
        if (!lighting) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(lighting) << "no lighting report after the switch";

    typist.Report({});  // A up: B ends, as it began
    typist.Report({0x04});
    typist.Report({});
    EXPECT_EQ(ReadKeys(out, 3, 20s),
              (std::vector<std::pair<int, int>>{{KEY_B, 0}, {KEY_C, 1}, {KEY_C, 0}}));
    ::close(out);

    keyboard.Destroy();
    EXPECT_TRUE(program.WaitForExit(30s).has_value());
    std::filesystem::remove("/keydeck/record.xml");
    std::filesystem::remove_all("/keydeck/profiles");
}

}  // namespace
}  // namespace keydeck
