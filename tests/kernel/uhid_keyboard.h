#pragma once

// The test keyboard of the VM tests: a uhid device with the keyboard's vendor
// collection (feature and output report 7) and a boot keyboard collection.

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace keydeck {

using Bytes = std::vector<uint8_t>;

// A vendor collection with feature and output report 7 (7 data bytes), then a
// boot-style keyboard collection with input report 1.
inline const uint8_t kDescriptor[] = {
    0x06,
    0x00,
    0xFF,  // usage page (vendor FF00)
    0x09,
    0x01,  // usage 1
    0xA1,
    0x01,  // collection (application)
    0x85,
    0x07,  //   report ID 7
    0x15,
    0x00,
    0x26,
    0xFF,
    0x00,
    0x75,
    0x08,
    0x95,
    0x07,
    0x09,
    0x01,
    0xB1,
    0x02,  // feature (data,
           // variable)
    0x09,
    0x01,
    0x91,
    0x02,  // output (data, variable)
    0xC0,  // end collection
    0x05,
    0x01,  // usage page (generic desktop)
    0x09,
    0x06,  // usage (keyboard)
    0xA1,
    0x01,  // collection (application)
    0x85,
    0x01,  //   report ID 1
    0x05,
    0x07,
    0x19,
    0xE0,
    0x29,
    0xE7,
    0x15,
    0x00,
    0x25,
    0x01,
    0x75,
    0x01,
    0x95,
    0x08,
    0x81,
    0x02,  // modifiers
    0x95,
    0x06,
    0x75,
    0x08,
    0x15,
    0x00,
    0x25,
    0x65,
    0x19,
    0x00,
    0x29,
    0x65,
    0x81,
    0x00,  // keys
    0xC0,
};

struct Received {
    enum Kind { kSetFeature, kGetFeature, kOutput } kind;
    uint8_t reportNumber;
    Bytes bytes;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

// The keyboard's side of /dev/uhid: answers the version query with
// major.minor (1.144 unless told) and records every report that reaches it.
class UhidKeyboard {
public:
    explicit UhidKeyboard(uint8_t major = 0x01, uint8_t minor = 0x90)
        : fd_(open("/dev/uhid", O_RDWR | O_CLOEXEC)), major_(major), minor_(minor) {}
    ~UhidKeyboard() {
        Destroy();
        if (fd_ >= 0) close(fd_);
    }

    bool Create() {
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        std::strcpy(reinterpret_cast<char*>(ev.u.create2.name), "KeyDeck test keyboard");
        std::strcpy(reinterpret_cast<char*>(ev.u.create2.phys), "usb-keydeck-test/input1");
        ev.u.create2.rd_size = sizeof kDescriptor;
        ev.u.create2.bus = 0x03;  // USB
        ev.u.create2.vendor = 0x1A2C;
        ev.u.create2.product = 0x6700;
        ev.u.create2.version = 0x0105;
        std::memcpy(ev.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        if (!Send(ev)) return false;
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Destroy() {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        Send(ev);
    }

    bool ok() const { return fd_ >= 0; }

    std::vector<Received> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(received_, {});
    }

private:
    bool Send(const uhid_event& ev) { return write(fd_, &ev, sizeof ev) == sizeof ev; }

    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            uhid_event ev{};
            if (read(fd_, &ev, sizeof ev) <= 0) continue;
            std::lock_guard lock(mutex_);
            if (ev.type == UHID_SET_REPORT) {
                const auto& r = ev.u.set_report;
                received_.push_back(
                    {Received::kSetFeature, r.rnum, Bytes(r.data, r.data + r.size)});
                uhid_event reply{};
                reply.type = UHID_SET_REPORT_REPLY;
                reply.u.set_report_reply.id = r.id;
                reply.u.set_report_reply.err = 0;
                Send(reply);
            } else if (ev.type == UHID_GET_REPORT) {
                const auto& r = ev.u.get_report;
                received_.push_back({Received::kGetFeature, r.rnum, {}});
                uhid_event reply{};
                reply.type = UHID_GET_REPORT_REPLY;
                reply.u.get_report_reply.id = r.id;
                reply.u.get_report_reply.err = 0;
                const uint8_t answer[8] = {0x07, major_, minor_, 0, 0, 0, 0, 0};
                reply.u.get_report_reply.size = sizeof answer;
                std::memcpy(reply.u.get_report_reply.data, answer, sizeof answer);
                Send(reply);
            } else if (ev.type == UHID_OUTPUT) {
                const auto& r = ev.u.output;
                received_.push_back({Received::kOutput, r.data[0], Bytes(r.data, r.data + r.size)});
            }
        }
    }

    int fd_;
    uint8_t major_;
    uint8_t minor_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
};

// Waits for hid-generic to make the hidraw node (about 20 ms).
inline bool WaitForHidraw() {
    for (int i = 0; i < 300; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
            if (entry.path().filename().string().starts_with("hidraw")) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace keydeck
