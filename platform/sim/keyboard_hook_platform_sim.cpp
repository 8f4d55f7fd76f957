#include "platform/sim/sim_input.h"

#include <utility>

namespace keydeck {

bool SimKeyboardHook::Install(KeyboardHookSink sink) {
    if (!installSucceeds_ || !sink) return false;
    sink_ = std::move(sink);
    return true;
}

bool SimKeyboardHook::Feed(std::uint32_t message, KeyboardHookEvent event, int hookCode) {
    if (sink_ && sink_(hookCode, message, event)) return true;
    std::lock_guard lock(mutex_);
    passed_.push_back({hookCode, message, event});
    return false;
}

std::vector<SimKeyboardHook::Passed> SimKeyboardHook::passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
}

}  // namespace keydeck
