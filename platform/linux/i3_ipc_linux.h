#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foreground_window.h"

namespace keydeck {

// The i3 IPC that sway and other wlroots compositors speak on $SWAYSOCK: each
// message is "i3-ipc", a 32-bit length and a 32-bit type (this machine's byte
// order), then a JSON payload.
constexpr std::uint32_t kI3Subscribe = 2;
constexpr std::uint32_t kI3GetTree = 4;
constexpr std::uint32_t kI3WindowEvent = 0x80000003;

std::string EncodeI3Message(std::uint32_t type, std::string_view payload);

struct I3Message {
    std::uint32_t type = 0;
    std::string payload;
};

// Cuts a byte stream into messages, however the reads split it.
class I3MessageReader {
public:
    // Payloads larger than this end the stream as broken.
    static constexpr std::size_t kMaxPayload = 64u << 20;

    void Append(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole message; none while incomplete or once broken.
    std::optional<I3Message> Next();
    bool broken() const { return broken_; }

private:
    std::string buffer_;
    bool broken_ = false;
};

// A window as the compositor describes it, with the process to name it by.
struct I3Window {
    ForegroundWindow window;
    long pid = 0;
};

// The window that a "window" event's focus change brings to the front; none
// for other events (title changes, moves) or a payload that is not one.
std::optional<I3Window> FocusedWindowFromEvent(std::string_view json);
// The focused node of a GET_TREE reply (a window, or an empty workspace).
std::optional<I3Window> FocusedWindowFromTree(std::string_view json);

}  // namespace keydeck
