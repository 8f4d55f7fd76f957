#include "platform/sim/sim_input.h"

namespace keydeck {

bool SimForegroundWatcher::Start(ForegroundCallback onChange) {
    std::lock_guard lock(mutex_);
    if (!startSucceeds_) return false;
    delivery_.Open(std::move(onChange));
    started_ = true;
    return true;
}

void SimForegroundWatcher::Stop() {
    std::lock_guard lock(mutex_);
    delivery_.Close();
    started_ = false;
}

std::string SimForegroundWatcher::error() const {
    return startSucceeds_ ? std::string{} : "the simulated session cannot be watched";
}

bool SimForegroundWatcher::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void SimForegroundWatcher::Focus(const ForegroundWindow& window) {
    std::lock_guard lock(mutex_);
    delivery_.Deliver(window);
}

}  // namespace keydeck
