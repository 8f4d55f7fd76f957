#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "input/keyboard_hook.h"
#include "input/snapshot_cell.h"

namespace keydeck {

// "Press a key to select it": while the keyboard picture has the focus, the
// keys typed on the keyboard are handed on, as the hook reports them, so the
// picture can go to each one. Registered ahead of the assignments' listener,
// it also sees keys that those swallow; it swallows nothing itself.
class KeyFinder final : public IKeyboardHookListener {
public:
    // Hook thread: hands one event on; the owner takes it to the UI thread.
    using Sink = std::function<void(std::uint32_t message, const KeyboardHookEvent& event)>;

    // UI thread.
    void SetSink(Sink sink);
    void SetActive(bool active) { active_.store(active); }
    bool active() const { return active_.load(); }

    bool OnHookEvent(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) override;

private:
    std::atomic<bool> active_{false};
    SnapshotCell<Sink> sink_{nullptr};
};

// Which key a typed event picks: the key code (the virtual-key code plus the
// extended flag) of a key pressed; a modifier only when it was tapped alone,
// so Shift+Tab picks nothing. The keys the picture moves with (arrows, Home,
// End, Enter, Space, Tab) pick nothing either. Events come in order.
class KeyPicker {
public:
    std::optional<std::uint32_t> Feed(std::uint32_t message, const KeyboardHookEvent& event);

private:
    std::optional<std::uint32_t> tappedModifier_;  // pressed, nothing else since
    std::optional<std::uint32_t> heldModifier_;    // the last modifier down
};

}  // namespace keydeck
