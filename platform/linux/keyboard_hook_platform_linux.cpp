#include "platform/keyboard_hook_platform.h"

#include "platform/linux/evdev_keyboard_hook.h"

namespace keydeck {

std::unique_ptr<ISystemKeyboardHook> CreateSystemKeyboardHook() {
    return CreateEvdevKeyboardHook({});
}

}  // namespace keydeck
