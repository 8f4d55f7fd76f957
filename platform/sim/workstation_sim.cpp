#include "platform/sim/sim_input.h"

namespace keydeck {

bool SimWorkstation::Lock() {
    std::lock_guard lock(mutex_);
    ++locks_;
    lastLock_ = std::chrono::steady_clock::now();
    return true;
}

int SimWorkstation::lockCount() const {
    std::lock_guard lock(mutex_);
    return locks_;
}

std::chrono::steady_clock::time_point SimWorkstation::lastLock() const {
    std::lock_guard lock(mutex_);
    return lastLock_;
}

}  // namespace keydeck
