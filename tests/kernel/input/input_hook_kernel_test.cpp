// Types on a uinput keyboard through the Linux hook backend and reads what
// KeyDeck's output keyboard produces. Runs as root inside the test VM.
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "input/key_assignment_actions.h"
#include "input/keyboard_hook.h"
#include "platform/key_injector.h"
#include "platform/linux/evdev_key_table.h"
#include "platform/linux/evdev_keyboard_hook.h"
#include "platform/linux/spawn_linux.h"
#include "platform/linux/uinput_output.h"
#include "platform/program_launcher.h"
#include "platform/sim/sim_input.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/key_names.h"
#include "tasks/task_thread.h"
#include "tests/kernel/uhid_boot_keyboard.h"

using namespace keydeck;
using namespace std::chrono_literals;

namespace {

int failures = 0;
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) ++failures;
}

struct KeyOut {
    int code;
    int value;
    double ms;
};

// Everything KeyDeck's output keyboard produces, read as it comes so that the
// reader's buffer never overflows.
class OutputCollector {
public:
    explicit OutputCollector(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~OutputCollector() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::pair<int, int>> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(keys_, {});
    }
    bool dropped() const { return dropped_; }

private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 20);
            input_event ev;
            while (::read(fd_, &ev, sizeof ev) == sizeof ev) {
                if (ev.type == EV_SYN && ev.code == SYN_DROPPED) dropped_ = true;
                if (ev.type != EV_KEY) continue;
                std::lock_guard lock(mutex_);
                keys_.emplace_back(ev.code, ev.value);
            }
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::mutex mutex_;
    std::vector<std::pair<int, int>> keys_;
    std::thread thread_;
};

// Stops the hook thread on the first event after it was added, until `go`.
class StallingListener final : public IKeyboardHookListener {
public:
    bool OnHookEvent(int&, std::uint32_t&, KeyboardHookEvent&) override {
        if (!done_) {
            inside = true;
            while (!go) std::this_thread::sleep_for(1ms);
            done_ = true;
        }
        return false;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> go{false};

private:
    bool done_ = false;
};

std::string Keys(const std::vector<std::pair<int, int>>& keys) {
    std::string out;
    for (const auto& [code, value] : keys) {
        out += std::to_string(code) + ":" + std::to_string(value) + " ";
    }
    return out;
}

bool AnyKeyDown(int fd) {
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    ::ioctl(fd, EVIOCGKEY(sizeof keys), keys);
    bool anyDown = false;
    for (unsigned char b : keys) anyDown |= b != 0;
    return anyDown;
}

// Letters but C and E (a macro and a combination in the records): HID usage
// and evdev code.
struct Letter {
    unsigned char usage;
    int code;
};
const Letter kLetters[] = {
    {0x04, KEY_A}, {0x05, KEY_B}, {0x07, KEY_D}, {0x09, KEY_F}, {0x0A, KEY_G}, {0x0B, KEY_H},
    {0x0C, KEY_I}, {0x0D, KEY_J}, {0x0E, KEY_K}, {0x0F, KEY_L}, {0x10, KEY_M}, {0x11, KEY_N},
    {0x12, KEY_O}, {0x13, KEY_P}, {0x14, KEY_Q}, {0x15, KEY_R}, {0x16, KEY_S}, {0x17, KEY_T},
    {0x18, KEY_U}, {0x19, KEY_V}, {0x1A, KEY_W}, {0x1B, KEY_X}, {0x1C, KEY_Y}, {0x1D, KEY_Z}};

}  // namespace

// A process that dies of SIGTERM while its injected G is down releases it.
void CheckReleaseOnTerminate() {
    int toParent[2];
    int toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return Check(false, "pipes");
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto injector = CreateKeyInjector();
        injector->SendKeyEvent(0x47, 0, 0, kInjectedEventMarker);
        const std::string node = GetUinputOutput()->DevNode() + "\n";
        [[maybe_unused]] auto n = ::write(toParent[1], node.data(), node.size());
        char go;
        n = ::read(toChild[0], &go, 1);
        std::raise(SIGTERM);
        _exit(3);
    }
    char buf[128] = {};
    std::size_t len = 0;
    while (len < sizeof buf - 1 && ::read(toParent[0], buf + len, 1) == 1 && buf[len] != '\n')
        ++len;
    buf[len] = 0;
    const int fd = ::open(buf, O_RDONLY | O_NONBLOCK);
    Check(fd >= 0, std::string("child's output device ") + buf);
    [[maybe_unused]] auto n = ::write(toChild[1], "g", 1);
    bool released = false;
    for (int i = 0; i < 200 && !released && fd >= 0; ++i) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
        input_event ev;
        while (::read(fd, &ev, sizeof ev) == sizeof ev) {
            if (ev.type == EV_KEY && ev.code == KEY_G && ev.value == 0) released = true;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Check(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM, "child ended by SIGTERM");
    Check(released, "injected key released on SIGTERM");
    if (fd >= 0) ::close(fd);
}

void CheckShellWords() {
    const auto words = SplitShellWords(R"(a "b c" 'd "e"' f\ g "h\"i" )");
    Check(words && *words == std::vector<std::string>{"a", "b c", "d \"e\"", "f g", "h\"i"},
          "arguments split as a shell splits words");
    Check(!SplitShellWords("\"open"), "an open quote is refused");
    Check(SpawnDetached({"/bin/busybox", "true"}) && !SpawnDetached({"/no/such/program"}),
          "programs start detached; a missing one fails");
}

// Every named key, the media keys and the Windows keys have an evdev key that
// maps back to the same virtual-key code.
void CheckKeyTable() {
    std::string missing;
    std::vector<std::pair<std::uint32_t, bool>> keys;
    for (const auto& row : KeyNameTable)
        keys.push_back({row.vk & 0xFFu, (row.vk & kExtendedKeyFlag) != 0});
    for (std::uint32_t vk : {0xADu, 0xAEu, 0xAFu, 0xB0u, 0xB1u, 0xB2u, 0xB3u, 0x5Bu, 0x5Cu}) {
        keys.push_back({vk, true});
    }
    for (auto [vk, extended] : keys) {
        const auto code = WindowsKeyToEvdev(vk, extended);
        const auto back = code ? EvdevToWindowsKey(*code) : std::nullopt;
        if (!back || back->vk != vk) missing += std::to_string(vk) + " ";
    }
    Check(missing.empty(), "key table covers every key: missing " + missing);
    const auto enter = EvdevToWindowsKey(KEY_KPENTER);
    Check(enter && enter->vk == 0x0D && enter->extended &&
              WindowsKeyToEvdev(0x0D, false) == KEY_ENTER,
          "pad Enter is the extended Enter");
    Check(WindowsKeyToEvdev(0x25, false) == KEY_LEFT,
          "an arrow without the extended mark is the arrow");
}

std::size_t Count(const std::vector<std::pair<int, int>>& keys, int code, int value) {
    return static_cast<std::size_t>(
        std::count(keys.begin(), keys.end(), std::pair<int, int>{code, value}));
}

// Macros in their play modes, the panic chord and a held launcher, typed on a
// uhid keyboard with the player wired as the main window wires it.
void CheckPlayModes(KeyboardHook& hook, OutputCollector& collector, int outFd) {
    const std::string dir = "/tmp/keydeck-kernel";
    const std::string launches = dir + "/launches";
    ::unlink(launches.c_str());
    // H: held, J down 20 ms, J up 20 ms. T: toggle, K down 20 ms, K up 20 ms.
    // L: the launcher 10001.
    std::ofstream(dir + "/play.xml")
        << "<?xml version=\"1.0\"?>\n"
        << "<record code=\"72\" type=\"0\" repeat=\"1\" name=\"H\" group=\"h\" play=\"held\">"
           "<item code=\"74\" state=\"0\" delay=\"20\"/><item code=\"74\" state=\"1\" "
           "delay=\"20\"/></record>\n"
        << "<record code=\"84\" type=\"0\" repeat=\"1\" name=\"T\" group=\"t\" play=\"toggle\">"
           "<item code=\"75\" state=\"0\" delay=\"20\"/><item code=\"75\" state=\"1\" "
           "delay=\"20\"/></record>\n"
        << "<record code=\"76\" type=\"2\" repeat=\"0\"><item code=\"10001\" state=\"0\" "
           "delay=\"0\"/></record>\n";
    KeyAssignmentStore store;
    Check(store.Load(dir + "/play.xml") && store.records().size() == 3 &&
              store.records()[1].play == PlayMode::Toggle,
          "play modes loaded");
    AppSettings settings;
    FunKeyEntry entry;
    entry.code = 10001;
    entry.path = "/bin/busybox";
    entry.argm = "sh -c 'echo started >> " + launches + "'";
    settings.funKeys.push_back(entry);

    auto injector = CreateKeyInjector();
    auto launcher = CreateProgramLauncher();
    SimWorkstation workstation;
    TaskThread thread;
    KeyAssignmentActions actions{{*injector,
                                  *launcher,
                                  workstation,
                                  [&thread] { thread.Wake(); },
                                  {},
                                  [&hook](bool capture) { hook.SetCapture(capture); }},
                                 thread.KeyStepLock()};
    actions.Publish(MakeHookSnapshot(store, settings, true, {}));
    Check(hook.AddListener(&actions), "play-mode listener added");
    thread.SetIdlePending([&actions] { return actions.HasQueuedSteps(); });
    thread.SetCallbacks([&actions](void*) { actions.PlayNextKeyStep(); }, nullptr, nullptr);
    thread.Start(nullptr);

    UhidBootKeyboard keyboard("KeyDeck uhid keyboard 4");
    const std::string node = keyboard.Node();
    // Held keys here must repeat as a real keyboard's do.
    UhidBootKeyboard::SetRepeat(node, 250, 33);
    Check(WaitHeld(node, true, 5s), "fourth uhid keyboard taken");
    std::this_thread::sleep_for(100ms);
    collector.Take();
    auto settled = [&] {
        for (int i = 0; i < 200 && actions.HasQueuedSteps(); ++i) std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(100ms);
        return !actions.HasQueuedSteps();
    };

    // Held: repeats while down (auto-repeat included), ends its pass after release.
    keyboard.Report({0x0B});  // H
    std::this_thread::sleep_for(600ms);
    keyboard.Report({});
    Check(settled(), "held macro: nothing queued after release");
    auto held = collector.Take();
    Check(Count(held, KEY_J, 1) >= 5 && Count(held, KEY_J, 1) == Count(held, KEY_J, 0) &&
              Count(held, KEY_H, 1) == 0 && !AnyKeyDown(outFd),
          "held macro repeated while held (" + std::to_string(Count(held, KEY_J, 1)) +
              " passes) and ended with J up");
    std::this_thread::sleep_for(200ms);
    Check(collector.Take().empty(), "held macro: nothing played after its last pass");

    // Toggle: one press starts it, the next stops it.
    keyboard.Report({0x17});  // T
    keyboard.Report({});
    std::this_thread::sleep_for(400ms);
    const auto running = collector.Take();
    Check(Count(running, KEY_K, 1) >= 5 && actions.HasQueuedSteps(),
          "toggle macro repeats after one press (" + std::to_string(Count(running, KEY_K, 1)) +
              " passes)");
    keyboard.Report({0x17});
    keyboard.Report({});
    Check(settled() && !AnyKeyDown(outFd), "toggle macro: the second press stops it, K up");
    collector.Take();
    std::this_thread::sleep_for(200ms);
    Check(collector.Take().empty(), "toggle macro: nothing more after it stopped");

    // The panic chord stops a running toggle at once.
    keyboard.Report({0x17});
    keyboard.Report({});
    std::this_thread::sleep_for(210ms);
    keyboard.Report({}, 0x22);      // both Shifts
    keyboard.Report({0x29}, 0x22);  // and Escape
    keyboard.Report({}, 0x22);
    keyboard.Report({});
    std::this_thread::sleep_for(50ms);
    Check(!actions.HasQueuedSteps() && actions.KeysHeldDown().empty() && !AnyKeyDown(outFd),
          "panic chord: no step queued, no key down on the output");
    const auto panic = collector.Take();
    Check(Count(panic, KEY_ESC, 1) == 0, "panic chord: Escape swallowed");
    std::this_thread::sleep_for(200ms);
    Check(collector.Take().empty(), "panic chord: nothing played after it");

    // A launcher held for a second, auto-repeat and all, starts its program once.
    keyboard.Report({0x0F});  // L
    std::this_thread::sleep_for(1s);
    keyboard.Report({});
    std::this_thread::sleep_for(500ms);
    std::ifstream file(launches);
    int starts = 0;
    for (std::string line; std::getline(file, line);) starts += line == "started";
    Check(starts == 1, "launcher held for a second started " + std::to_string(starts) +
                           " time(s), once expected");
    Check(hook.RemoveListener(&actions), "play-mode listener removed");
    thread.Stop(true);
}

int main() {
    CheckKeyTable();
    CheckShellWords();
    CheckReleaseOnTerminate();
    // The "physical" keyboard.
    libevdev* proto = libevdev_new();
    libevdev_set_name(proto, "test physical keyboard");
    libevdev_enable_event_type(proto, EV_KEY);
    for (int code = KEY_ESC; code <= KEY_KPDOT; ++code) {
        libevdev_enable_event_code(proto, EV_KEY, code, nullptr);
    }
    libevdev_uinput* physical = nullptr;
    if (libevdev_uinput_create_from_device(proto, LIBEVDEV_UINPUT_OPEN_MANAGED, &physical) != 0) {
        std::printf("FAIL: cannot create the physical keyboard\n");
        return 1;
    }
    libevdev_free(proto);
    std::this_thread::sleep_for(200ms);

    const std::string dir = "/tmp/keydeck-kernel";
    ::mkdir(dir.c_str(), 0700);
    // A -> B (Key), C -> macro D down, 60 ms, D up (Macro), E -> Ctrl+F (Function).
    std::ofstream(dir + "/record.xml")
        << "<?xml version=\"1.0\"?>\n"
        << "<record code=\"65\" type=\"1\" repeat=\"0\"><item code=\"66\" state=\"0\" "
           "delay=\"0\"/></record>\n"
        << "<record code=\"67\" type=\"0\" repeat=\"1\"><item code=\"68\" state=\"0\" "
           "delay=\"60\"/><item code=\"68\" state=\"1\" delay=\"0\"/></record>\n"
        << "<record code=\"69\" type=\"3\" repeat=\"0\">"
           "<item code=\"162\" state=\"1\" delay=\"11\"/><item code=\"70\" state=\"1\" "
           "delay=\"11\"/><item code=\"162\" state=\"0\" delay=\"10\"/><item code=\"70\" "
           "state=\"0\" delay=\"10\"/></record>\n";
    KeyAssignmentStore store;
    Check(store.Load(dir + "/record.xml") && store.records().size() == 3, "store loaded");
    AppSettings settings;

    KeyboardHook hook;
    if (!hook.Install(CreateEvdevKeyboardHook({true}))) {
        std::printf("FAIL: the hook did not install\n");
        return 1;
    }
    auto injector = CreateKeyInjector();
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    TaskThread thread;
    KeyAssignmentActions actions{{*injector,
                                  launcher,
                                  workstation,
                                  {},
                                  {},
                                  [&hook](bool capture) { hook.SetCapture(capture); }},
                                 thread.KeyStepLock()};
    const std::string physicalNode = libevdev_uinput_get_devnode(physical);
    Check(!HeldByAnother(physicalNode), "nothing taken before the first snapshot");
    actions.Publish(MakeHookSnapshot(store, settings, true, {}));
    Check(hook.AddListener(&actions), "listener added");
    Check(WaitHeld(physicalNode, true, 5s), "keyboard taken once records act");
    thread.Start(&actions);
    thread.SetCallbacks([](void* a) { static_cast<KeyAssignmentActions*>(a)->PlayNextKeyStep(); },
                        nullptr, nullptr);

    const std::string outNode = GetUinputOutput()->DevNode();
    const int outFd = ::open(outNode.c_str(), O_RDONLY | O_NONBLOCK);
    Check(outFd >= 0, "output device " + outNode + " readable");

    auto type = [&](int code, int value) {
        libevdev_uinput_write_event(physical, EV_KEY, code, value);
        libevdev_uinput_write_event(physical, EV_SYN, SYN_REPORT, 0);
        std::this_thread::sleep_for(40ms);
    };
    for (auto [code, value] : std::vector<std::pair<int, int>>{
             {KEY_Z, 1}, {KEY_Z, 0}, {KEY_A, 1}, {KEY_A, 2}, {KEY_A, 0}, {KEY_C, 1}, {KEY_C, 0}}) {
        type(code, value);
    }
    std::this_thread::sleep_for(200ms);  // the macro plays on the task thread
    type(KEY_E, 1);
    type(KEY_E, 0);
    // The combination's steps are played with their delays; X follows them.
    for (int i = 0; i < 400 && !actions.QueuedSteps().empty(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(20ms);
    type(KEY_X, 1);
    type(KEY_X, 0);
    std::this_thread::sleep_for(200ms);
    thread.Stop(true);

    std::vector<KeyOut> out;
    input_event ev;
    while (::read(outFd, &ev, sizeof ev) == sizeof ev) {
        if (ev.type == EV_KEY) {
            out.push_back(
                {ev.code, ev.value, ev.input_event_sec * 1000.0 + ev.input_event_usec / 1000.0});
        }
    }
    std::string got;
    for (const auto& k : out) got += std::to_string(k.code) + ":" + std::to_string(k.value) + " ";
    const std::vector<std::pair<int, int>> expected{
        {KEY_Z, 1}, {KEY_Z, 0}, {KEY_B, 1},        {KEY_B, 2}, {KEY_B, 0},
        {KEY_D, 1}, {KEY_D, 0}, {KEY_LEFTCTRL, 1}, {KEY_F, 1}, {KEY_LEFTCTRL, 0},
        {KEY_F, 0}, {KEY_X, 1}, {KEY_X, 0}};
    bool same = out.size() == expected.size();
    for (std::size_t i = 0; same && i < out.size(); ++i) {
        same = out[i].code == expected[i].first && out[i].value == expected[i].second;
    }
    Check(same, "output in order, assigned keys replaced, nothing re-processed: " + got);
    if (same) Check(out[6].ms - out[5].ms >= 59.0, "macro delay kept between D down and D up");

    Check(!AnyKeyDown(outFd), "no key left down on the output device");

    // The rest types on uhid keyboards, as a user would.
    libevdev_uinput_destroy(physical);
    physical = nullptr;
    OutputCollector collector(outFd);
    {
        // The thread that publishes (the UI thread) stops for 5 s while 500 keys
        // are typed: every one comes out, in order, A replaced by B.
        UhidBootKeyboard keyboard("KeyDeck uhid keyboard 1");
        const std::string node = keyboard.Node();
        Check(keyboard.ok() && !node.empty(), "uhid keyboard " + node);
        Check(WaitHeld(node, true, 5s), "uhid keyboard taken");
        collector.Take();
        std::vector<std::pair<int, int>> expected;
        std::thread typist([&] {
            for (int i = 0; i < 500; ++i) {
                const Letter& l = kLetters[(i * 7) % std::size(kLetters)];
                keyboard.Report({l.usage});
                std::this_thread::sleep_for(2ms);
                keyboard.Report({});
                std::this_thread::sleep_for(2ms);
                const int out = l.code == KEY_A ? KEY_B : l.code;
                expected.emplace_back(out, 1);
                expected.emplace_back(out, 0);
            }
        });
        std::this_thread::sleep_for(5s);  // the frozen UI thread
        typist.join();
        std::this_thread::sleep_for(200ms);
        const auto got = collector.Take();
        Check(got == expected && !collector.dropped(),
              "500 keys typed while the UI thread stood still came out in order (" +
                  std::to_string(got.size()) + " of " + std::to_string(expected.size()) +
                  " events)");

        // A keyboard that goes away while keys are held: both the passed key and
        // the replaced one are released on the output.
        keyboard.Report({0x1D, 0x04});  // Z and A
        std::this_thread::sleep_for(100ms);
        keyboard.Destroy();
        std::this_thread::sleep_for(300ms);
        const auto held = collector.Take();
        Check(held ==
                      std::vector<std::pair<int, int>>{
                          {KEY_Z, 1}, {KEY_B, 1}, {KEY_B, 0}, {KEY_Z, 0}} &&
                  !AnyKeyDown(outFd),
              "keys held on a vanished keyboard released on the output: " + Keys(held));
    }
    {
        // Lock lights that the system sets on the output keyboard reach the
        // grabbed keyboard.
        UhidBootKeyboard keyboard("KeyDeck uhid keyboard 2");
        const std::string node = keyboard.Node();
        Check(WaitHeld(node, true, 5s), "second uhid keyboard taken");
        const int ledOut = ::open(outNode.c_str(), O_WRONLY);
        const int ledIn = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
        auto capsLit = [&] {
            unsigned char leds[LED_MAX / 8 + 1] = {};
            ::ioctl(ledIn, EVIOCGLED(sizeof leds), leds);
            return (leds[LED_CAPSL / 8] & (1 << (LED_CAPSL % 8))) != 0;
        };
        auto setCaps = [&](int value) {
            input_event ev{};
            ev.type = EV_LED;
            ev.code = LED_CAPSL;
            ev.value = value;
            [[maybe_unused]] auto n = ::write(ledOut, &ev, sizeof ev);
            ev.type = EV_SYN;
            ev.code = SYN_REPORT;
            ev.value = 0;
            n = ::write(ledOut, &ev, sizeof ev);
        };
        auto waitCaps = [&](bool lit) {
            for (int i = 0; i < 100; ++i) {
                if (capsLit() == lit) return true;
                std::this_thread::sleep_for(10ms);
            }
            return false;
        };
        Check(ledOut >= 0 && ledIn >= 0 && !capsLit(), "caps light off at first");
        setCaps(1);
        Check(waitCaps(true), "caps light set on the output lights the keyboard (EVIOCGLED)");
        setCaps(0);
        Check(waitCaps(false), "and goes out with it");
        // Caps Lock typed: through the output to the system, whose light comes back.
        keyboard.Report({0x39});
        keyboard.Report({});
        Check(waitCaps(true), "Caps Lock typed lights the keyboard");
        keyboard.Report({0x39});
        keyboard.Report({});
        Check(waitCaps(false), "Caps Lock typed again puts it out");
        ::close(ledOut);
        ::close(ledIn);
        std::this_thread::sleep_for(100ms);
        const auto caps = collector.Take();
        Check(caps ==
                  std::vector<std::pair<int, int>>{
                      {KEY_CAPSLOCK, 1}, {KEY_CAPSLOCK, 0}, {KEY_CAPSLOCK, 1}, {KEY_CAPSLOCK, 0}},
              "Caps Lock went out through the output: " + Keys(caps));

        // Nothing to act on (no records, no editor): no keyboard is taken, and
        // what is typed then is not replayed once it is taken again.
        actions.Publish(MakeHookSnapshot(KeyAssignmentStore{}, settings, true, {}));
        Check(WaitHeld(node, false, 5s), "no records, no editor: a second reader can grab it");
        keyboard.Report({0x14});  // Q, straight to the system
        keyboard.Report({});
        std::this_thread::sleep_for(50ms);
        // Held by someone else when assignments come back: the hook waits it out.
        const int other = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
        Check(other >= 0 && ::ioctl(other, EVIOCGRAB, 1) == 0, "another program grabs it");
        actions.Publish(MakeHookSnapshot(store, settings, true, {}));
        std::this_thread::sleep_for(600ms);
        ::ioctl(other, EVIOCGRAB, 0);
        ::close(other);
        Check(WaitHeld(node, true, 12s), "taken once the other program let go");
        keyboard.Report({0x1B});  // X
        keyboard.Report({});
        std::this_thread::sleep_for(200ms);
        const auto after = collector.Take();
        Check(after == std::vector<std::pair<int, int>>{{KEY_X, 1}, {KEY_X, 0}},
              "nothing typed before the grab is replayed: " + Keys(after));
        MacroEditorHookState editor;
        editor.open = true;
        editor.storeType = AssignmentType::Key;
        editor.page = 1;
        actions.Publish(MakeHookSnapshot(KeyAssignmentStore{}, settings, false, editor));
        Check(WaitHeld(node, true, 2s), "the editor's Key page keeps the keyboard taken");
    }
    {
        // The hook thread held up (by a listener here) while far more events
        // arrive than the kernel keeps: after SYN_DROPPED the release of a key
        // that went out pressed must still come out.
        actions.Publish(MakeHookSnapshot(store, settings, true, {}));
        UhidBootKeyboard keyboard("KeyDeck uhid keyboard 3");
        const std::string node = keyboard.Node();
        Check(WaitHeld(node, true, 5s), "third uhid keyboard taken");
        keyboard.Report({0x1D});  // Z down
        std::this_thread::sleep_for(100ms);
        collector.Take();
        StallingListener stall;
        Check(hook.AddListener(&stall), "stalling listener added");
        keyboard.Report({0x1D, 0x1B});  // X down: the hook thread stops on it
        for (int i = 0; i < 200 && !stall.inside; ++i) std::this_thread::sleep_for(5ms);
        Check(stall.inside, "hook thread held up");
        keyboard.Report({});  // Z and X up, soon pushed out of the kernel's buffer
        for (int i = 0; i < 1500; ++i) {
            keyboard.Report({0x1C});  // Y
            keyboard.Report({});
        }
        stall.go = true;
        std::this_thread::sleep_for(1s);
        Check(hook.RemoveListener(&stall), "stalling listener removed");
        const auto after = collector.Take();
        const bool zUp =
            std::find(after.begin(), after.end(), std::pair<int, int>{KEY_Z, 0}) != after.end();
        Check(zUp && !AnyKeyDown(outFd),
              "after an overflow the resync releases what went out pressed (" +
                  std::to_string(after.size()) + " events out)");
    }
    Check(hook.RemoveListener(&actions), "first listener removed");
    CheckPlayModes(hook, collector, outFd);
    hook.Shutdown();
    ::close(outFd);
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
