#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <linux/input.h>

struct libevdev_uinput;

namespace keydeck {

// KeyDeck's one output keyboard. Keys pressed through injection and not yet
// released are released before it goes away, also on SIGTERM and SIGINT.
class UinputOutput {
public:
    ~UinputOutput();
    // Creates the device; false with `error` naming the node and the reason. It
    // declares every key code but the buttons, the buttons in `extraCodes`, and
    // the lock lights.
    bool Open(std::string& error, const std::vector<std::uint16_t>& extraCodes = {});
    bool IsOpen() const { return device_ != nullptr; }
    // One key event and its report, in one write after any queued ones;
    // `injected` tracks the key for release.
    void WriteKey(std::uint16_t code, int value, bool injected);
    // Releases every key that is down on the device, passed-on and injected.
    void ReleaseAll();
    // Keeps one key event and its report for the next Flush() or WriteKey(),
    // so that a reader that drained a burst sends it in one write.
    void QueueKey(std::uint16_t code, int value);
    void Flush();
    // The event node of the device, so that readers can leave it alone.
    std::string DevNode() const;
    // The descriptor to poll for lock-light changes that the system made on the
    // device; -1 when closed.
    int PollFd() const;
    // The light changes (LED code, value) that arrived since the last call.
    std::vector<std::pair<std::uint16_t, int>> TakeLedChanges();

private:
    static constexpr std::size_t kMaxPending = 512;  // events, a key and its report each

    void Append(std::uint16_t code, int value, bool injected);
    void WritePending();

    mutable std::mutex mutex_;
    libevdev_uinput* device_ = nullptr;
    std::bitset<0x300> down_;  // keys down on the device
    std::vector<input_event> pending_;
};

// The process's output device, shared by the hook and the injector.
std::shared_ptr<UinputOutput> GetUinputOutput();

}  // namespace keydeck
