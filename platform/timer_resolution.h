#pragma once

#include <memory>

namespace keydeck {

// The system timer's resolution while macro steps are played: their delays are
// milliseconds, so the player asks for a fine timer while steps are queued and
// gives it back once the queue is empty, so that an idle program does not keep
// the whole system's timer fast. Calls come in pairs, from any thread.
class ITimerResolution {
public:
    virtual ~ITimerResolution() = default;
    virtual void Raise() = 0;
    virtual void Release() = 0;
};

std::unique_ptr<ITimerResolution> CreateTimerResolution();

}  // namespace keydeck
