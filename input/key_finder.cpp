#include "input/key_finder.h"

#include "platform/virtual_keys.h"
#include "stores/key_names.h"

namespace keydeck {
namespace {

constexpr std::uint32_t kVkTab = 0x09;
constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkSpace = 0x20;
constexpr std::uint32_t kVkEnd = 0x23;
constexpr std::uint32_t kVkDown = 0x28;  // End, Home and the arrows run 0x23..0x28

bool IsModifier(std::uint32_t vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkAlt || vk == kVkLeftWindows ||
           vk == kVkRightWindows || (vk >= kVkLeftShift && vk <= kVkRightAlt);
}

bool MovesOnThePicture(std::uint32_t vk) {
    return vk == kVkTab || vk == kVkReturn || vk == kVkSpace || (vk >= kVkEnd && vk <= kVkDown);
}

}  // namespace

void KeyFinder::SetSink(Sink sink) {
    sink_.Store(sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr);
}

bool KeyFinder::OnHookEvent(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) {
    // Keys that programs type are not the user's.
    if (hookCode < 0 || !active_.load() || (event.flags & kLlkhfInjected) != 0) return false;
    if (const auto sink = sink_.Load()) (*sink)(message, event);
    return false;
}

std::optional<std::uint32_t> KeyPicker::Feed(std::uint32_t message,
                                             const KeyboardHookEvent& event) {
    const std::uint32_t vk = event.vkCode & 0xFF;
    const std::uint32_t code = MakeKeyCode(vk, (event.flags & kLlkhfExtended) != 0);
    const bool down = message == kWmKeyDown || message == kWmSysKeyDown;
    const bool up = message == kWmKeyUp || message == kWmSysKeyUp;
    if (IsModifier(vk)) {
        if (down) {
            // Held, a modifier repeats: no new tap.
            if (heldModifier_ != code) tappedModifier_ = code;
            heldModifier_ = code;
            return std::nullopt;
        }
        if (!up) return std::nullopt;
        if (heldModifier_ == code) heldModifier_.reset();
        if (tappedModifier_ != code) return std::nullopt;
        tappedModifier_.reset();
        return code;
    }
    if (!down) return std::nullopt;
    tappedModifier_.reset();
    if (MovesOnThePicture(vk)) return std::nullopt;
    return code;
}

}  // namespace keydeck
