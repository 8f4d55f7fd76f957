#pragma once

// A USB boot keyboard made through uhid, for the VM tests and benchmarks of
// the key hook: a real HID input device to the kernel, with lock lights,
// unlike a uinput one (which KeyDeck leaves alone). Also the look-ups of
// /dev/input those need.

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace keydeck {

// The /dev/input/event* nodes present now.
inline std::set<std::string> EventNodes() {
    std::set<std::string> nodes;
    if (DIR* dir = ::opendir("/dev/input")) {
        while (dirent* e = ::readdir(dir)) {
            if (std::strncmp(e->d_name, "event", 5) == 0)
                nodes.insert(std::string("/dev/input/") + e->d_name);
        }
        ::closedir(dir);
    }
    return nodes;
}

// The device name an event node reports; empty when it cannot be opened.
inline std::string NameOf(const std::string& node) {
    char name[256] = {};
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
        ::ioctl(fd, EVIOCGNAME(sizeof name - 1), name);
        ::close(fd);
    }
    return name;
}

// The node named `name` and not in `except`, once the kernel made it (up to 5 s).
inline std::string WaitForNode(const std::string& name, const std::set<std::string>& except = {}) {
    for (int i = 0; i < 500; ++i) {
        for (const auto& node : EventNodes()) {
            if (!except.count(node) && NameOf(node) == name) return node;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// Whether another program holds `node`: a grab of our own fails then.
inline bool HeldByAnother(const std::string& node) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool busy = ::ioctl(fd, EVIOCGRAB, 1) != 0 && errno == EBUSY;
    if (!busy) ::ioctl(fd, EVIOCGRAB, 0);
    ::close(fd);
    return busy;
}

inline bool WaitHeld(const std::string& node, bool held, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (HeldByAnother(node) == held) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class UhidBootKeyboard {
public:
    explicit UhidBootKeyboard(std::string name, uint16_t product = 0x5678, uint16_t vendor = 0x1234)
        : name_(std::move(name)) {
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return;
        // Boot keyboard: modifiers, a reserved byte, five lock lights, six keys.
        static const unsigned char kDescriptor[] = {
            0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15,
            0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08,
            0x81, 0x01, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91,
            0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,
            0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "%s",
                      name_.c_str());
        ev.u.create2.rd_size = sizeof kDescriptor;
        ev.u.create2.bus = 0x03;
        ev.u.create2.vendor = vendor;
        ev.u.create2.product = product;
        std::memcpy(ev.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        if (::write(fd_, &ev, sizeof ev) != sizeof ev) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~UhidBootKeyboard() { Destroy(); }
    UhidBootKeyboard(const UhidBootKeyboard&) = delete;
    UhidBootKeyboard& operator=(const UhidBootKeyboard&) = delete;

    void Destroy() {
        if (fd_ < 0) return;
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        [[maybe_unused]] auto n = ::write(fd_, &ev, sizeof ev);
        ::close(fd_);
        fd_ = -1;
    }
    // The evdev node of the keyboard, once the kernel made it.
    std::string Node() const {
        if (fd_ < 0) return {};
        const std::string node = WaitForNode(name_);
        // The input core repeats a key held for 250 ms; on a busy emulator a
        // test's short hold lasts that long, and repeats nobody typed follow.
        SetRepeat(node, 600000, 1000);
        return node;
    }
    // The input core's auto-repeat of the keyboard at `node`, in ms.
    static void SetRepeat(const std::string& node, unsigned delay, unsigned period) {
        const int fd = node.empty() ? -1 : ::open(node.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        const unsigned rep[2] = {delay, period};
        ::ioctl(fd, EVIOCSREP, rep);
        ::close(fd);
    }
    // The keys (HID usages) down, in one report, with the modifier bits
    // (0x02 left Shift, 0x20 right Shift...).
    void Report(const std::vector<unsigned char>& usages, unsigned char modifiers = 0) {
        Drain();
        uhid_event ev{};
        ev.type = UHID_INPUT2;
        ev.u.input2.size = 8;
        ev.u.input2.data[0] = modifiers;
        for (std::size_t i = 0; i < usages.size() && i < 6; ++i)
            ev.u.input2.data[2 + i] = usages[i];
        [[maybe_unused]] auto n = ::write(fd_, &ev, sizeof ev);
    }
    bool ok() const { return fd_ >= 0; }

private:
    // Light changes and open/close notices from the kernel; nobody needs them.
    void Drain() {
        uhid_event ev;
        while (::read(fd_, &ev, sizeof ev) > 0) {
        }
    }
    std::string name_;
    int fd_ = -1;
};

}  // namespace keydeck
