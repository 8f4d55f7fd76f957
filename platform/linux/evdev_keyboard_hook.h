#pragma once

#include <memory>

#include "platform/keyboard_hook_platform.h"

namespace keydeck {

struct EvdevHookOptions {
    // Also take keyboards under /sys/devices/virtual/input/ (tests type on one).
    bool includeVirtualDevices = false;
};

// Reads every keyboard's evdev node, grabs it, asks the sink on the reader
// thread and sends what no listener swallowed to KeyDeck's own uinput keyboard.
std::unique_ptr<ISystemKeyboardHook> CreateEvdevKeyboardHook(EvdevHookOptions options);

}  // namespace keydeck
