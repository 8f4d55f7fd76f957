#include "platform/sim/sim_input.h"

namespace keydeck {

bool SimLoginStart::IsEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

bool SimLoginStart::SetEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    if (failing_) return false;
    enabled_ = enabled;
    return true;
}

void SimLoginStart::SetFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

}  // namespace keydeck
