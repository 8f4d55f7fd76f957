#pragma once

#include <functional>

namespace keydeck {

// What KeyDeck does around the system's sleep: before it, the hook releases
// every key held down on the output and lets the keyboards go; after it, the
// hook takes them again and the keyboard gets its lighting again, which it
// may have lost with its power.
class SleepGuard {
public:
    struct Actions {
        std::function<void(bool sleeping)> setHookSleeping;
        std::function<void()> resendLighting;
    };
    explicit SleepGuard(Actions actions) : actions_(std::move(actions)) {}

    // The system's notice: true before it sleeps, false once it woke.
    void OnPrepareForSleep(bool sleeping);
    bool asleep() const { return asleep_; }

private:
    Actions actions_;
    bool asleep_ = false;
};

}  // namespace keydeck
