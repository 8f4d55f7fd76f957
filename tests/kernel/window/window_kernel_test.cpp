// Runs as root inside a VM with uhid, hid-generic, uinput and evdev loaded:
// starts the real keydeck program ("-hid", Qt's offscreen platform) against a
// uhid keyboard that answers the version query, and checks what the keyboard
// receives and that the program ends when the keyboard goes.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
    bool Start() {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_RUNTIME_DIR", "/tmp", 1);
            setenv("HOME", "/tmp", 1);
            execl(kProgram, kProgram, "-hid", static_cast<char*>(nullptr));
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

}  // namespace
}  // namespace keydeck
