#include "platform/key_injector.h"

#include <windows.h>

#include "platform/windows/key_injection_windows.h"

namespace keydeck {
namespace {

class WindowsKeyInjector final : public IKeyInjector {
public:
    std::uint32_t VirtualKeyToScanCode(std::uint32_t vk) override {
        return MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    }
    void SendKeyEvent(std::uint8_t vk, std::uint8_t scanCode, std::uint32_t flags,
                      std::uintptr_t extraInfo) override {
        keybd_event(vk, scanCode, InjectionFlags(flags, vk), static_cast<ULONG_PTR>(extraInfo));
    }
};

}  // namespace

std::unique_ptr<IKeyInjector> CreateKeyInjector() {
    return std::make_unique<WindowsKeyInjector>();
}

}  // namespace keydeck
