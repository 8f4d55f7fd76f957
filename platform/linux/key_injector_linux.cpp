#include "platform/key_injector.h"

#include <string>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/uinput_output.h"
#include "platform/virtual_keys.h"

namespace keydeck {

namespace {

class UinputKeyInjector final : public IKeyInjector {
public:
    std::uint32_t VirtualKeyToScanCode(std::uint32_t vk) override {
        const auto code = WindowsKeyToEvdev(vk & 0xFF, false);
        if (!code) return 0;
        const auto key = EvdevToWindowsKey(*code);
        return key ? key->scanCode : 0;
    }
    void SendKeyEvent(std::uint8_t vk, std::uint8_t, std::uint32_t flags, std::uintptr_t) override {
        auto output = GetUinputOutput();
        if (!output->IsOpen()) {
            std::string error;
            if (!output->Open(error)) return;
        }
        const auto code = WindowsKeyToEvdev(vk, (flags & kKeyEventFExtendedKey) != 0);
        if (!code) return;
        output->WriteKey(*code, (flags & kKeyEventFKeyUp) ? 0 : 1, true);
    }
};

}  // namespace

std::unique_ptr<IKeyInjector> CreateKeyInjector() {
    return std::make_unique<UinputKeyInjector>();
}

}  // namespace keydeck
