#include "platform/linux/uinput_output.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/access_refusals.h"
#include "platform/key_injector.h"
#include "platform/linux/evdev_key_table.h"

namespace keydeck {
namespace {

constexpr int kKeyCount = KEY_MAX + 1;
// Read by the signal handler, so plain atomics: the output fd and the injected
// keys that are down.
std::atomic<int> gOutputFd{-1};
std::array<std::atomic<bool>, kKeyCount> gInjectedDown{};

void WriteRaw(int fd, std::uint16_t type, std::uint16_t code, int value) {
    input_event ev{};
    ev.type = type;
    ev.code = code;
    ev.value = value;
    [[maybe_unused]] const auto n = ::write(fd, &ev, sizeof ev);
}

void ReleaseInjectedKeys(int fd) {
    if (fd < 0) return;
    for (int code = 0; code < kKeyCount; ++code) {
        if (gInjectedDown[code].exchange(false)) {
            WriteRaw(fd, EV_KEY, static_cast<std::uint16_t>(code), 0);
            WriteRaw(fd, EV_SYN, SYN_REPORT, 0);
        }
    }
}

void OnTerminate(int signo) {
    ReleaseInjectedKeys(gOutputFd.load());
    // Readers of the device get a moment to see the releases before it goes.
    const timespec grace{0, 20'000'000};
    nanosleep(&grace, nullptr);
    std::signal(signo, SIG_DFL);
    std::raise(signo);
}

}  // namespace

UinputOutput::~UinputOutput() {
    std::lock_guard lock(mutex_);
    if (!device_) return;
    WritePending();
    ReleaseInjectedKeys(libevdev_uinput_get_fd(device_));
    gOutputFd = -1;
    libevdev_uinput_destroy(device_);
    device_ = nullptr;
}

namespace {

// Button codes make desktops take a device for a mouse or a pad.
bool IsButtonCode(unsigned code) {
    return (code >= BTN_MISC && code < KEY_OK) || (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT) ||
           (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
}

}  // namespace

bool UinputOutput::Open(std::string& error, const std::vector<std::uint16_t>& extraCodes) {
    std::lock_guard lock(mutex_);
    if (device_) return true;
    // Non-blocking: the hook thread reads light changes only when poll says so.
    const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        NoteFailedOutputOpen("/dev/uinput", errno);
        error = std::string("/dev/uinput: ") + std::strerror(errno);
        return false;
    }
    libevdev* dev = libevdev_new();
    libevdev_set_name(dev, "KeyDeck virtual keyboard");
    libevdev_enable_event_type(dev, EV_KEY);
    // Every key a grabbed keyboard may have, so that none of its keys is lost.
    for (unsigned code = KEY_ESC; code <= KEY_MAX; ++code) {
        if (!IsButtonCode(code)) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
    }
    for (std::uint16_t code : extraCodes) {
        if (code <= KEY_MAX) libevdev_enable_event_code(dev, EV_KEY, code, nullptr);
    }
    // The system sets the lock lights here; the hook passes them to the keyboards.
    libevdev_enable_event_type(dev, EV_LED);
    for (unsigned code : {LED_NUML, LED_CAPSL, LED_SCROLLL, LED_COMPOSE, LED_KANA}) {
        libevdev_enable_event_code(dev, EV_LED, code, nullptr);
    }
    const int rc = libevdev_uinput_create_from_device(dev, fd, &device_);
    libevdev_free(dev);
    if (rc != 0) {
        ::close(fd);
        device_ = nullptr;
        error = std::string("/dev/uinput: ") + std::strerror(-rc);
        return false;
    }
    gOutputFd = libevdev_uinput_get_fd(device_);
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    for (int signo : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        sigaction(signo, nullptr, &old);
        // Leave a handler that someone else installed alone.
        if (old.sa_handler == SIG_DFL) sigaction(signo, &sa, nullptr);
    }
    return true;
}

void UinputOutput::Append(std::uint16_t code, int value, bool injected) {
    if (!device_ || code >= kKeyCount) return;
    // The kernel drops a press of a key that is down; a repeat it passes on.
    if (value == 1 && down_[code]) value = 2;
    down_[code] = value != 0;
    if (injected) gInjectedDown[code] = value != 0;
    input_event ev{};
    ev.type = EV_KEY;
    ev.code = code;
    ev.value = value;
    pending_.push_back(ev);
    ev.type = EV_SYN;
    ev.code = SYN_REPORT;
    ev.value = 0;
    pending_.push_back(ev);
}

void UinputOutput::WritePending() {
    if (!device_ || pending_.empty()) return;
    const int fd = libevdev_uinput_get_fd(device_);
    const char* data = reinterpret_cast<const char*>(pending_.data());
    std::size_t left = pending_.size() * sizeof(input_event);
    while (left > 0) {
        const auto n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    pending_.clear();
}

void UinputOutput::WriteKey(std::uint16_t code, int value, bool injected) {
    std::lock_guard lock(mutex_);
    Append(code, value, injected);
    WritePending();
}

void UinputOutput::QueueKey(std::uint16_t code, int value) {
    std::lock_guard lock(mutex_);
    Append(code, value, false);
    // A bound on what one flood keeps back.
    if (pending_.size() >= kMaxPending) WritePending();
}

void UinputOutput::Flush() {
    std::lock_guard lock(mutex_);
    WritePending();
}

void UinputOutput::ReleaseAll() {
    std::lock_guard lock(mutex_);
    if (!device_) return;
    // Queued releases first: they are no longer marked down, and written
    // after this they would come out once the caller believes all is up.
    WritePending();
    for (std::size_t code = 0; code < down_.size(); ++code) {
        if (!down_[code]) continue;
        libevdev_uinput_write_event(device_, EV_KEY, static_cast<unsigned>(code), 0);
        libevdev_uinput_write_event(device_, EV_SYN, SYN_REPORT, 0);
    }
    down_.reset();
    for (auto& injected : gInjectedDown) injected = false;
}

std::string UinputOutput::DevNode() const {
    std::lock_guard lock(mutex_);
    const char* node = device_ ? libevdev_uinput_get_devnode(device_) : nullptr;
    return node ? node : "";
}

int UinputOutput::PollFd() const {
    std::lock_guard lock(mutex_);
    return device_ ? libevdev_uinput_get_fd(device_) : -1;
}

std::vector<std::pair<std::uint16_t, int>> UinputOutput::TakeLedChanges() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::uint16_t, int>> changes;
    if (!device_) return changes;
    input_event ev;
    while (::read(libevdev_uinput_get_fd(device_), &ev, sizeof ev) == sizeof ev) {
        if (ev.type == EV_LED) changes.emplace_back(ev.code, ev.value);
    }
    return changes;
}

std::shared_ptr<UinputOutput> GetUinputOutput() {
    static const auto output = std::make_shared<UinputOutput>();
    return output;
}

}  // namespace keydeck
