#include "platform/linux/evdev_hook_event.h"

#include "platform/linux/evdev_key_table.h"
#include "platform/virtual_keys.h"

namespace keydeck {

std::optional<HookEventTranslation> TranslateEvdevKey(const EvdevKeyEvent& ev,
                                                      HookModifiers before) {
    const auto key = EvdevToWindowsKey(ev.code);
    if (!key) return std::nullopt;
    const bool down = ev.value != 0;
    const bool isAlt = key->vk == kVkLeftAlt || key->vk == kVkRightAlt;
    const bool isCtrl = key->vk == kVkLeftControl || key->vk == kVkRightControl;
    // A repeat is no new press: only the first one counts a modifier.
    HookModifiers during = before;
    if (ev.value == 1 && isAlt) ++during.alt;
    if (ev.value == 1 && isCtrl) ++during.ctrl;

    HookEventTranslation out;
    out.event.vkCode = key->vk;
    out.event.scanCode = key->scanCode;
    // The releasing Alt still counts: Windows reports its release as a system key.
    out.event.flags = (key->extended ? kLlkhfExtended : 0) | (ev.injected ? kLlkhfInjected : 0) |
                      (during.alt > 0 ? kLlkhfAltDown : 0) | (down ? 0 : kLlkhfUp);
    // Milliseconds of the monotonic clock; the 32-bit stamp wraps like GetTickCount's.
    out.event.time = static_cast<std::uint32_t>(ev.sec * 1000 + ev.usec / 1000);
    const bool system = (during.alt > 0 && during.ctrl == 0) || key->vk == kVkF10;
    out.message = system ? (down ? kWmSysKeyDown : kWmSysKeyUp) : (down ? kWmKeyDown : kWmKeyUp);

    out.after = during;
    if (ev.value == 0 && isAlt && out.after.alt > 0) --out.after.alt;
    if (ev.value == 0 && isCtrl && out.after.ctrl > 0) --out.after.ctrl;
    return out;
}

std::uint16_t EvdevCodeForHookEvent(std::uint16_t code, std::uint32_t originalVk,
                                    const KeyboardHookEvent& event) {
    if (event.vkCode == originalVk) return code;
    const auto mapped = WindowsKeyToEvdev(event.vkCode, (event.flags & kLlkhfExtended) != 0);
    return mapped ? *mapped : code;
}

}  // namespace keydeck
