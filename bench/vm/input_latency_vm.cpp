// Pass-through latency of a key event typed on a uhid keyboard until it comes
// out of the grabbing program's output keyboard, in one VM run: KeyDeck's hook,
// Debian's interception-tools ("interception -g | uinput -d") and a bare
// grab-and-reinject loop. Prints p50 and p99 of each and KeyDeck's ratios, then
// how much of a flood typed with no pause at all KeyDeck and the bare loop pass on.
// Runs as root inside the VM (bench_input_latency_vm); a benchmark, never a test.
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "input/hook_snapshot.h"
#include "input/key_assignment_actions.h"
#include "input/keyboard_hook.h"
#include "platform/key_injector.h"
#include "platform/linux/evdev_keyboard_hook.h"
#include "platform/linux/uinput_output.h"
#include "platform/sim/sim_input.h"
#include "tests/kernel/uhid_boot_keyboard.h"

using namespace keydeck;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSourceName = "KeyDeck latency source";
constexpr int kEventsPerRound = 100;
constexpr int kRounds = 10;
constexpr int kFloodReports = 2000;
constexpr int kFloodRounds = 3;

double NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Types `count` presses and releases of one key and times each event from the
// write into uhid until it is read from `outNode`.
void Measure(UhidBootKeyboard& source, const std::string& outNode, std::vector<double>& samples) {
    const int out = ::open(outNode.c_str(), O_RDONLY | O_NONBLOCK);
    if (out < 0) return;
    input_event ev;
    while (::read(out, &ev, sizeof ev) == sizeof ev) {
    }
    for (int i = 0; i < kEventsPerRound; ++i) {
        for (int value : {1, 0}) {
            const double start = NowUs();
            source.Report(value ? std::vector<unsigned char>{0x1B}
                                : std::vector<unsigned char>{});  // X
            bool seen = false;
            while (!seen) {
                pollfd p{out, POLLIN, 0};
                if (::poll(&p, 1, 1000) <= 0) break;
                while (::read(out, &ev, sizeof ev) == sizeof ev) {
                    if (ev.type == EV_KEY && ev.code == KEY_X && ev.value == value) seen = true;
                }
            }
            if (seen) samples.push_back(NowUs() - start);
            std::this_thread::sleep_for(1ms);
        }
    }
    ::close(out);
}

// Writes `kFloodReports` reports, X pressed and released in turns, with no
// pause, and counts the X presses and releases that come out of `outNode` until
// it is quiet. The bare loop does not resynchronise after the kernel dropped
// events, so a release it lost leaves X down (and repeating) on its output.
int Flood(UhidBootKeyboard& source, const std::string& outNode, const char* path) {
    const int out = ::open(outNode.c_str(), O_RDONLY | O_NONBLOCK);
    if (out < 0) return 0;
    input_event ev;
    while (::read(out, &ev, sizeof ev) == sizeof ev) {
    }
    std::atomic<int> count{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        input_event e;
        while (!stop) {
            pollfd p{out, POLLIN, 0};
            ::poll(&p, 1, 20);
            while (::read(out, &e, sizeof e) == sizeof e) {
                // Presses and releases only: a key left down repeats.
                if (e.type == EV_KEY && e.code == KEY_X && e.value != 2) ++count;
            }
        }
    });
    for (int i = 0; i < kFloodReports; ++i) {
        source.Report(i % 2 == 0 ? std::vector<unsigned char>{0x1B} : std::vector<unsigned char>{});
    }
    if (kFloodReports % 2 != 0) source.Report({});
    // Until it is quiet; a key left down repeats for ever, so not past 20 s.
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (int last = -1; last != count && std::chrono::steady_clock::now() < end;) {
        last = count;
        std::this_thread::sleep_for(500ms);
    }
    stop = true;
    reader.join();
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    if (::ioctl(out, EVIOCGKEY(sizeof keys), keys) >= 0 && (keys[KEY_X / 8] & (1 << (KEY_X % 8)))) {
        std::printf("X is left down on %s's output after the flood\n", path);
    }
    ::close(out);
    return count;
}

// The bare loop: grab, read with libevdev, write to a uinput clone.
class BareLoop {
public:
    explicit BareLoop(const std::string& source) {
        fd_ = ::open(source.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd_ < 0 || libevdev_new_from_fd(fd_, &dev_) != 0) return;
        if (libevdev_uinput_create_from_device(dev_, LIBEVDEV_UINPUT_OPEN_MANAGED, &out_) != 0)
            return;
        libevdev_grab(dev_, LIBEVDEV_GRAB);
        thread_ = std::thread([this] { Run(); });
    }
    ~BareLoop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (dev_) libevdev_grab(dev_, LIBEVDEV_UNGRAB);
        if (out_) libevdev_uinput_destroy(out_);
        if (dev_) libevdev_free(dev_);
        if (fd_ >= 0) ::close(fd_);
    }
    std::string OutNode() const { return out_ ? libevdev_uinput_get_devnode(out_) : ""; }

private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            input_event ev;
            while (libevdev_next_event(dev_, LIBEVDEV_READ_FLAG_NORMAL, &ev) ==
                   LIBEVDEV_READ_STATUS_SUCCESS) {
                libevdev_uinput_write_event(out_, ev.type, ev.code, ev.value);
            }
        }
    }
    int fd_ = -1;
    libevdev* dev_ = nullptr;
    libevdev_uinput* out_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

}  // namespace

int main() {
    UhidBootKeyboard source(kSourceName, 0x5679);
    const std::string sourceNode = source.Node();
    if (!source.ok() || sourceNode.empty()) {
        std::printf("FAIL: no uhid keyboard\n");
        return 1;
    }
    KeyboardHook hook;
    if (!hook.Install(CreateEvdevKeyboardHook({}))) {
        std::printf("FAIL: the hook did not install\n");
        return 1;
    }
    auto injector = CreateKeyInjector();
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    std::recursive_mutex lock;
    KeyAssignmentActions actions{
        {*injector, launcher, workstation, {}, {}, [&](bool c) { hook.SetCapture(c); }}, lock};
    hook.AddListener(&actions);
    HookSnapshot active;  // one record on another key, so that KeyDeck takes the keyboard
    KeyRecord record;
    record.code = 0x41;
    record.type = AssignmentType::Key;
    record.items.push_back({0x42, 0, 0, ""});
    active.records.push_back(record);
    active.connected = true;

    std::map<std::string, std::vector<double>> samples;
    // Progress on stderr, so that a run stopped by the VM's time limit says where.
    const double begun = NowUs();
    auto progress = [&](const char* what, int round) {
        std::fprintf(stderr, "input_latency_vm: %.1f s: %s, round %d\n", (NowUs() - begun) / 1e6,
                     what, round);
    };
    for (int round = 0; round < kRounds; ++round) {
        progress("keydeck", round);
        {
            actions.Publish(active);
            if (!WaitHeld(sourceNode, true, 5s)) std::printf("FAIL: KeyDeck did not grab\n");
            Measure(source, GetUinputOutput()->DevNode(), samples["keydeck"]);
            actions.Publish({});
            WaitHeld(sourceNode, false, 5s);
        }
        progress("interception", round);
        {
            const auto before = EventNodes();
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::setpgid(0, 0);
                const std::string cmd = "/usr/bin/interception -g " + sourceNode +
                                        " | /usr/bin/uinput -d " + sourceNode;
                ::execl("/bin/busybox", "sh", "-c", cmd.c_str(), nullptr);
                _exit(127);
            }
            const std::string out = WaitForNode(kSourceName, before);
            if (out.empty() || !WaitHeld(sourceNode, true, 5s)) {
                std::printf("FAIL: interception-tools did not start\n");
            } else {
                Measure(source, out, samples["interception"]);
            }
            ::kill(-pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            WaitHeld(sourceNode, false, 5s);
        }
        progress("bare", round);
        {
            BareLoop bare(sourceNode);
            Measure(source, bare.OutNode(), samples["bare"]);
        }
    }
    std::map<std::string, int> flood;
    for (int round = 0; round < kFloodRounds; ++round) {
        progress("flood", round);
        actions.Publish(active);
        if (!WaitHeld(sourceNode, true, 5s)) std::printf("FAIL: KeyDeck did not grab\n");
        flood["keydeck"] += Flood(source, GetUinputOutput()->DevNode(), "keydeck");
        actions.Publish({});
        WaitHeld(sourceNode, false, 5s);
        progress("flood through the bare loop", round);
        BareLoop bare(sourceNode);
        flood["bare"] += Flood(source, bare.OutNode(), "the bare loop");
    }
    hook.RemoveListener(&actions);
    hook.Shutdown();

    std::printf("%-14s %8s %8s %8s  (microseconds, %d events each)\n", "path", "p50", "p99", "n",
                kRounds * kEventsPerRound * 2);
    for (const char* name : {"keydeck", "interception", "bare"}) {
        const auto& s = samples[name];
        std::printf("%-14s %8.1f %8.1f %8zu\n", name, Percentile(s, 0.5), Percentile(s, 0.99),
                    s.size());
    }
    const auto& k = samples["keydeck"];
    const auto& i = samples["interception"];
    const auto& b = samples["bare"];
    if (!k.empty() && !i.empty() && !b.empty()) {
        std::printf("keydeck / interception: p50 %.2fx, p99 %.2fx\n",
                    Percentile(k, 0.5) / Percentile(i, 0.5),
                    Percentile(k, 0.99) / Percentile(i, 0.99));
        std::printf("keydeck / bare:         p50 %.2fx, p99 %.2fx\n",
                    Percentile(k, 0.5) / Percentile(b, 0.5),
                    Percentile(k, 0.99) / Percentile(b, 0.99));
    }
    std::printf("flood of %d events with no pause, %d times: keydeck passed on %d, bare %d\n",
                kFloodReports, kFloodRounds, flood["keydeck"], flood["bare"]);
    return k.empty() || i.empty() || b.empty() ? 1 : 0;
}
