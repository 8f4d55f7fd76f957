#include "input/sleep_guard.h"

namespace keydeck {

void SleepGuard::OnPrepareForSleep(bool sleeping) {
    if (sleeping) {
        // A repeated notice releases nothing new.
        if (asleep_) return;
        asleep_ = true;
        if (actions_.setHookSleeping) actions_.setHookSleeping(true);
        return;
    }
    // Also after a sleep whose notice was missed: taking the keyboards and
    // sending the lighting again does no harm.
    asleep_ = false;
    if (actions_.setHookSleeping) actions_.setHookSleeping(false);
    if (actions_.resendLighting) actions_.resendLighting();
}

}  // namespace keydeck
