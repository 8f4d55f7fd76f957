#include "platform/keyboard_hook_platform.h"

namespace keydeck {

bool InKeyboardScope(const KeyboardScope& scope, std::uint16_t bus, std::uint16_t vendor,
                     std::uint16_t product) {
    if (!scope.familyOnly) return true;
    // Other buses reuse the numbers for other makers.
    return bus == kUsbBus && vendor == scope.vendor && product == scope.product;
}

}  // namespace keydeck
