#include "platform/linux/evdev_keyboard_hook.h"

#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/access_refusals.h"
#include "platform/key_injector.h"
#include "platform/linux/evdev_hook_event.h"
#include "platform/linux/evdev_key_table.h"
#include "platform/linux/posix_util.h"
#include "platform/linux/uinput_output.h"
#include "platform/virtual_keys.h"

namespace keydeck {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kInputDir = "/dev/input";
// Retries of a grab that another program holds: doubling, never rarer than this.
constexpr std::chrono::milliseconds kFirstGrabRetry{250};
constexpr std::chrono::milliseconds kLongestGrabRetry{8000};

struct Device {
    int fd = -1;
    libevdev* dev = nullptr;
    std::string path;
    bool grabbed = false;
    // Keys whose press this hook handled and whose release it has not yet seen.
    std::bitset<KEY_CNT> down;
    Clock::time_point nextGrab{};
    std::chrono::milliseconds grabRetry{0};
    bool grabFailureLogged = false;
    bool inScope = true;  // one the scope lets the hook take
};

bool IsVirtualDevice(const std::string& node) {
    // /sys/class/input/eventN resolves into the device's place in sysfs.
    const std::string name = node.substr(node.rfind('/') + 1);
    char resolved[PATH_MAX];
    const std::string link = "/sys/class/input/" + name;
    if (!::realpath(link.c_str(), resolved)) return false;
    return std::strncmp(resolved, "/sys/devices/virtual/input/", 27) == 0;
}

bool IsKeyboard(libevdev* dev) {
    if (!libevdev_has_event_type(dev, EV_KEY)) return false;
    if (libevdev_has_event_code(dev, EV_KEY, BTN_LEFT) ||
        libevdev_has_event_code(dev, EV_KEY, BTN_TOUCH) || libevdev_has_event_type(dev, EV_REL) ||
        libevdev_has_event_type(dev, EV_ABS)) {
        return false;
    }
    return libevdev_has_event_code(dev, EV_KEY, KEY_A) ||
           libevdev_has_event_code(dev, EV_KEY, KEY_VOLUMEUP) ||
           libevdev_has_event_code(dev, EV_KEY, KEY_ENTER);
}

// The keys the kernel holds down on the device now.
std::bitset<KEY_CNT> KernelKeysDown(int fd) {
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    std::bitset<KEY_CNT> down;
    if (::ioctl(fd, EVIOCGKEY(sizeof keys), keys) < 0) return down;
    for (unsigned code = 0; code < KEY_CNT; ++code) {
        if (keys[code / 8] & (1u << (code % 8))) down.set(code);
    }
    return down;
}

timeval MonotonicNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return {now.tv_sec, now.tv_nsec / 1000};
}

bool Before(const input_event& ev, const timeval& t) {
    return ev.input_event_sec < t.tv_sec ||
           (ev.input_event_sec == t.tv_sec && ev.input_event_usec < t.tv_usec);
}

class EvdevKeyboardHook final : public ISystemKeyboardHook {
public:
    explicit EvdevKeyboardHook(EvdevHookOptions options) : options_(options) {}
    ~EvdevKeyboardHook() override {
        if (reader_.joinable()) {
            stop_ = true;
            Wake();
            reader_.join();
        }
        for (auto& [fd, d] : devices_) Close(d);
    }

    bool Install(KeyboardHookSink sink) override {
        if (installed_) return true;
        output_ = GetUinputOutput();
        ownNode_ = output_->DevNode();  // the injector may have made it already
        DIR* dir = ::opendir(kInputDir);
        if (!dir) {
            std::fprintf(stderr, "keydeck: keyboard hook not installed: cannot open %s: %s\n",
                         kInputDir, std::strerror(errno));
            return false;
        }
        std::vector<std::string> nodes;
        while (dirent* e = ::readdir(dir)) {
            if (std::strncmp(e->d_name, "event", 5) == 0) nodes.push_back(e->d_name);
        }
        ::closedir(dir);
        std::string firstError;
        for (const auto& n : nodes) TryAdd(std::string(kInputDir) + "/" + n, &firstError);
        const bool keyboardsRefused = devices_.empty() && !firstError.empty();
        if (devices_.empty() && firstError.empty()) {
            // Not fatal: a keyboard plugged in later is taken.
            GetAccessRefusals().Record(DeviceAccess::kKeyboardsMissing, kInputDir);
        }
        if (keyboardsRefused) {
            GetAccessRefusals().Record(DeviceAccess::kKeyboards, firstError);
            std::fprintf(stderr, "keydeck: keyboard hook not installed: cannot open %s\n",
                         firstError.c_str());
        }
        // Tried even without keyboards, so that the user learns every missing
        // access in one start rather than one per start.
        std::string error;
        if (!output_->Open(error, ButtonCodesOfKeyboards())) {
            std::fprintf(stderr, "keydeck: keyboard hook not installed: cannot open %s\n",
                         error.c_str());
            return false;
        }
        if (keyboardsRefused) return false;
        ownNode_ = output_->DevNode();
        inotify_.Reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (inotify_.valid()) ::inotify_add_watch(inotify_.get(), kInputDir, IN_CREATE | IN_ATTRIB);
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        wakeRead_.Reset(pipeFds[0]);
        wakeWrite_.Reset(pipeFds[1]);
        sink_ = std::move(sink);
        installed_ = true;
        reader_ = std::thread([this] { Run(); });
        return true;
    }
    bool IsInstalled() const override { return installed_; }

    void SetCapture(bool capture) override {
        if (capture_.exchange(capture) != capture) Wake();
    }

    void SetScope(const KeyboardScope& scope) override {
        {
            std::lock_guard lock(scopeMutex_);
            scope_ = scope;
        }
        scopeChanged_ = true;
        Wake();
    }

    void SetSleeping(bool sleeping) override {
        if (!installed_) return;
        std::unique_lock lock(sleepMutex_);
        sleeping_ = sleeping;
        const std::uint64_t asked = ++sleepAsked_;
        lock.unlock();
        Wake();
        lock.lock();
        sleepDone_.wait_for(lock, std::chrono::seconds(1),
                            [&] { return sleepHandled_ >= asked || stop_; });
    }

private:
    void Wake() {
        if (!wakeWrite_.valid()) return;
        [[maybe_unused]] const auto n = ::write(wakeWrite_.get(), "x", 1);
    }

    std::vector<std::uint16_t> ButtonCodesOfKeyboards() const {
        std::vector<std::uint16_t> codes;
        for (const auto& [fd, d] : devices_) {
            for (unsigned code = BTN_MISC; code < KEY_OK; ++code) {
                if (libevdev_has_event_code(d.dev, EV_KEY, code)) codes.push_back(code);
            }
        }
        return codes;
    }

    void TryAdd(const std::string& path, std::string* firstError) {
        for (const auto& [fd, d] : devices_) {
            if (d.path == path) return;
        }
        if (!ownNode_.empty() && path == ownNode_) return;
        if (!options_.includeVirtualDevices && IsVirtualDevice(path)) return;
        // Writable when allowed, to pass the lock lights on; reading is enough otherwise.
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (firstError && firstError->empty()) *firstError = path + ": " + std::strerror(errno);
            return;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) != 0 || !IsKeyboard(dev)) {
            if (dev) libevdev_free(dev);
            ::close(fd);
            return;
        }
        // Time stamps on the clock that the grab is timed with.
        libevdev_set_clock_id(dev, CLOCK_MONOTONIC);
        Device d;
        d.fd = fd;
        d.dev = dev;
        d.path = path;
        d.inScope = InScope(dev);
        devices_[fd] = d;
    }

    static void Close(Device& d) {
        if (d.dev) libevdev_free(d.dev);
        if (d.fd >= 0) ::close(d.fd);
        d.dev = nullptr;
        d.fd = -1;
    }

    void Run() {
        std::vector<pollfd> fds;
        while (!stop_) {
            fds.clear();
            fds.push_back({wakeRead_.get(), POLLIN, 0});
            fds.push_back({inotify_.get(), POLLIN, 0});
            fds.push_back({output_->PollFd(), POLLIN, 0});
            for (auto& [fd, d] : devices_) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), PollTimeoutMs()) < 0 && errno != EINTR) break;
            if (stop_) break;
            // Only what poll named is read: every spare system call is latency.
            if (fds[0].revents) {
                char buf[64];
                while (::read(wakeRead_.get(), buf, sizeof buf) > 0) {
                }
            }
            if (fds[1].revents) ScanNewNodes();
            if (fds[2].revents) ForwardLeds();
            if (scopeChanged_.exchange(false)) ApplyScope();
            HandleSleepRequest();
            std::vector<int> gone;
            std::size_t next = 3;
            for (auto& [fd, d] : devices_) {
                // Devices are kept by fd, in the order they were polled; a
                // device added just now is read at once.
                while (next < fds.size() && fds[next].fd < fd) ++next;
                const bool polled = next < fds.size() && fds[next].fd == fd;
                if (!polled || fds[next].revents) {
                    if (!(d.grabbed ? ReadEvents(d) : Drain(d))) {
                        gone.push_back(fd);
                        continue;
                    }
                }
                UpdateGrab(d);
            }
            for (int fd : gone) Remove(devices_[fd]);
            // What every device had queued went through the listeners first;
            // now it goes out at once.
            output_->Flush();
        }
        output_->Flush();
    }

    // Until the next retry of a grab that another program holds, or no limit.
    int PollTimeoutMs() const {
        if (!capture_) return -1;
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        for (const auto& [fd, d] : devices_) {
            if (!d.grabbed && d.grabRetry.count() > 0) next = std::min(next, d.nextGrab);
        }
        if (next == Clock::time_point::max()) return -1;
        if (next <= now) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
    }

    // Grabs while something may swallow and lets go otherwise, but only while
    // none of the device's keys is down: a key held across the change would
    // lose its release on one side.
    void UpdateGrab(Device& d) {
        const bool want = capture_ && d.inScope && !asleep_;
        if (want == d.grabbed) return;
        if (!want) {
            if (d.down.any() || KernelKeysDown(d.fd).any()) return;
            libevdev_grab(d.dev, LIBEVDEV_UNGRAB);
            d.grabbed = false;
            d.grabRetry = std::chrono::milliseconds(0);
            d.nextGrab = {};
            return;
        }
        if (Clock::now() < d.nextGrab) return;
        if (KernelKeysDown(d.fd).any()) return;
        const timeval grabbedAt = MonotonicNow();
        if (const int rc = libevdev_grab(d.dev, LIBEVDEV_GRAB); rc < 0) {
            GrabFailed(d, -rc);
            return;
        }
        d.grabbed = true;
        d.grabRetry = std::chrono::milliseconds(0);
        if (d.grabFailureLogged) {
            std::fprintf(stderr, "keydeck: %s (%s) is now taken for key assignments\n",
                         d.path.c_str(), libevdev_get_name(d.dev));
            d.grabFailureLogged = false;
        }
        // Whatever was queued before the grab already reached the system.
        if (!ReadEvents(d, &grabbedAt)) return;
        // A key pressed just before the grab went to the system, which would
        // now miss its release: give the keyboard back and try again later.
        const auto kernelDown = KernelKeysDown(d.fd);
        if ((kernelDown & ~d.down).any()) {
            for (std::size_t code = 0; code < KEY_CNT; ++code) {
                if (d.down[code]) HandleKey(d, static_cast<std::uint16_t>(code), 0, grabbedAt);
            }
            libevdev_grab(d.dev, LIBEVDEV_UNGRAB);
            d.grabbed = false;
            return;
        }
        ApplyLeds(d);
    }

    void GrabFailed(Device& d, int error) {
        d.grabRetry = d.grabRetry.count() == 0 ? kFirstGrabRetry
                                               : std::min(d.grabRetry * 2, kLongestGrabRetry);
        d.nextGrab = Clock::now() + d.grabRetry;
        if (d.grabFailureLogged) return;
        d.grabFailureLogged = true;
        if (error == EBUSY) {
            GetAccessRefusals().Record(DeviceAccess::kKeyboardHeld,
                                       d.path + " (" + libevdev_get_name(d.dev) + ")");
            std::fprintf(stderr,
                         "keydeck: %s (%s) is held by another program; its keys pass "
                         "unassigned until it lets go (retrying every %lld s at most)\n",
                         d.path.c_str(), libevdev_get_name(d.dev),
                         static_cast<long long>(kLongestGrabRetry.count() / 1000));
        } else {
            std::fprintf(stderr, "keydeck: cannot take %s (%s): %s; retrying\n", d.path.c_str(),
                         libevdev_get_name(d.dev), std::strerror(error));
        }
    }

    // A keyboard that went away: every key that went out pressed from it is
    // released, through the same decision as a real release.
    void Remove(Device& d) {
        const timeval now = MonotonicNow();
        for (std::size_t code = 0; code < KEY_CNT; ++code) {
            if (d.down[code]) HandleKey(d, static_cast<std::uint16_t>(code), 0, now);
        }
        const int fd = d.fd;
        Close(d);
        devices_.erase(fd);
    }

    void ScanNewNodes() {
        char buf[4096];
        bool any = false;
        while (::read(inotify_.get(), buf, sizeof buf) > 0) any = true;
        if (any) ScanAllNodes();
    }

    void ScanAllNodes() {
        DIR* dir = ::opendir(kInputDir);
        if (!dir) return;
        while (dirent* e = ::readdir(dir)) {
            if (std::strncmp(e->d_name, "event", 5) == 0) {
                TryAdd(std::string(kInputDir) + "/" + e->d_name, nullptr);
            }
        }
        ::closedir(dir);
    }

    // Device selection: which keyboards the scope lets the hook take.
    bool InScope(libevdev* dev) {
        std::lock_guard lock(scopeMutex_);
        return InKeyboardScope(scope_, static_cast<std::uint16_t>(libevdev_get_id_bustype(dev)),
                               static_cast<std::uint16_t>(libevdev_get_id_vendor(dev)),
                               static_cast<std::uint16_t>(libevdev_get_id_product(dev)));
    }

    // A keyboard that left the scope is let go by UpdateGrab once its keys are up.
    void ApplyScope() {
        for (auto& [fd, d] : devices_) d.inScope = InScope(d.dev);
    }

    // Going to sleep: every key that went out pressed is released through the
    // same decision as a real release, then whatever else is down on the
    // output, and every keyboard is let go, held keys or not (they may not
    // come back). Waking: the keyboards are looked for again, since the
    // system may have made them anew; UpdateGrab takes them.
    void HandleSleepRequest() {
        std::unique_lock lock(sleepMutex_);
        if (sleepHandled_ == sleepAsked_) return;
        const bool sleeping = sleeping_;
        const std::uint64_t asked = sleepAsked_;
        lock.unlock();
        if (sleeping && !asleep_) {
            const timeval now = MonotonicNow();
            for (auto& [fd, d] : devices_) {
                for (std::size_t code = 0; code < KEY_CNT; ++code) {
                    if (d.down[code]) HandleKey(d, static_cast<std::uint16_t>(code), 0, now);
                }
                if (d.grabbed) libevdev_grab(d.dev, LIBEVDEV_UNGRAB);
                d.grabbed = false;
                d.grabRetry = std::chrono::milliseconds(0);
                d.nextGrab = {};
            }
            output_->ReleaseAll();
            asleep_ = true;
        } else if (!sleeping && asleep_) {
            asleep_ = false;
            ScanAllNodes();
        }
        lock.lock();
        sleepHandled_ = asked;
        sleepDone_.notify_all();
    }

    // Lock lights that the system set on the output keyboard go to the
    // keyboards whose keys it carries.
    void ForwardLeds() {
        for (const auto& [code, value] : output_->TakeLedChanges()) {
            if (code > LED_MAX) continue;
            leds_[code] = value != 0;
            ledsKnown_.set(code);
            for (auto& [fd, d] : devices_) {
                if (d.grabbed) ApplyLed(d, code);
            }
        }
    }

    void ApplyLeds(Device& d) {
        for (unsigned code = 0; code <= LED_MAX; ++code) {
            if (ledsKnown_[code]) ApplyLed(d, code);
        }
    }

    void ApplyLed(Device& d, unsigned code) {
        if (!libevdev_has_event_code(d.dev, EV_LED, code)) return;
        libevdev_kernel_set_led_value(d.dev, code,
                                      leds_[code] ? LIBEVDEV_LED_ON : LIBEVDEV_LED_OFF);
    }

    // A device not taken: its events reach the system directly; read them only
    // to keep libevdev's view of it current. False when it went away.
    static bool Drain(Device& d) {
        input_event ev;
        for (;;) {
            int rc = libevdev_next_event(d.dev, LIBEVDEV_READ_FLAG_NORMAL, &ev);
            while (rc == LIBEVDEV_READ_STATUS_SYNC) {
                rc = libevdev_next_event(d.dev, LIBEVDEV_READ_FLAG_SYNC, &ev);
            }
            if (rc == -EAGAIN) return true;
            if (rc < 0) return false;
        }
    }

    // Handles what the device queued; events stamped before `skipBefore` are
    // dropped. False when the device went away.
    bool ReadEvents(Device& d, const timeval* skipBefore = nullptr) {
        for (;;) {
            input_event ev;
            int rc = libevdev_next_event(d.dev, LIBEVDEV_READ_FLAG_NORMAL, &ev);
            if (rc == LIBEVDEV_READ_STATUS_SYNC) {
                // Events were lost; libevdev hands over the key changes between
                // its last view and the device's state now.
                while (rc == LIBEVDEV_READ_STATUS_SYNC) {
                    if (ev.type == EV_KEY) HandleEvent(d, ev, skipBefore);
                    rc = libevdev_next_event(d.dev, LIBEVDEV_READ_FLAG_SYNC, &ev);
                }
                if (rc == -EAGAIN) continue;  // the resync is over
            }
            if (rc == -EAGAIN) return true;
            if (rc != LIBEVDEV_READ_STATUS_SUCCESS) return false;
            if (ev.type == EV_KEY) HandleEvent(d, ev, skipBefore);
        }
    }

    void HandleEvent(Device& d, const input_event& ev, const timeval* skipBefore) {
        if (skipBefore && Before(ev, *skipBefore)) return;
        HandleKey(d, ev.code, ev.value, {ev.input_event_sec, ev.input_event_usec});
    }

    void HandleKey(Device& d, std::uint16_t code, int value, const timeval& time) {
        if (code >= KEY_CNT) return;
        if (value == 0) {
            d.down.reset(code);
        } else {
            d.down.set(code);
        }
        // Nothing read here is injected: KeyDeck's own keys go straight to its
        // output keyboard, and other programs' virtual keyboards are not taken.
        const auto t =
            TranslateEvdevKey({code, value, time.tv_sec, time.tv_usec, false}, modifiers_);
        if (!t) {
            output_->QueueKey(code, value);
            return;
        }
        modifiers_ = t->after;
        // Decided here, on the reader thread: a busy UI thread delays no key.
        int hookCode = 0;
        std::uint32_t message = t->message;
        KeyboardHookEvent event = t->event;
        if (sink_(hookCode, message, event)) return;
        output_->QueueKey(EvdevCodeForHookEvent(code, t->event.vkCode, event), value);
    }

    EvdevHookOptions options_;
    std::shared_ptr<UinputOutput> output_;
    std::string ownNode_;
    KeyboardHookSink sink_;
    bool installed_ = false;
    std::atomic<bool> capture_{false};
    std::mutex scopeMutex_;
    KeyboardScope scope_;
    std::atomic<bool> scopeChanged_{false};
    std::mutex sleepMutex_;
    std::condition_variable sleepDone_;
    bool sleeping_ = false;  // asked for, under sleepMutex_
    std::uint64_t sleepAsked_ = 0;
    std::uint64_t sleepHandled_ = 0;
    bool asleep_ = false;            // reader thread only
    std::map<int, Device> devices_;  // reader thread only once it runs
    std::bitset<LED_CNT> leds_;      // the lights as the system last set them
    std::bitset<LED_CNT> ledsKnown_;
    UniqueFd inotify_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    HookModifiers modifiers_;
};

}  // namespace

std::unique_ptr<ISystemKeyboardHook> CreateEvdevKeyboardHook(EvdevHookOptions options) {
    return std::make_unique<EvdevKeyboardHook>(options);
}

}  // namespace keydeck
