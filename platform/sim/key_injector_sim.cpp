#include "platform/sim/sim_input.h"

namespace keydeck {

std::uint32_t SimKeyInjector::VirtualKeyToScanCode(std::uint32_t vk) {
    const auto it = scanCodes_.find(vk);
    return it == scanCodes_.end() ? 0 : it->second;
}

void SimKeyInjector::SendKeyEvent(std::uint8_t vk, std::uint8_t scanCode, std::uint32_t flags,
                                  std::uintptr_t extraInfo) {
    std::lock_guard lock(mutex_);
    sent_.push_back({vk, scanCode, flags, extraInfo, std::chrono::steady_clock::now()});
}

std::vector<SimKeyInjector::Sent> SimKeyInjector::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void SimKeyInjector::Clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

}  // namespace keydeck
