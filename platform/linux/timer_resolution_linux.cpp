#include "platform/timer_resolution.h"

namespace keydeck {
namespace {

// Sleeps are already as fine as the delays need (high-resolution timers).
class LinuxTimerResolution final : public ITimerResolution {
public:
    void Raise() override {}
    void Release() override {}
};

}  // namespace

std::unique_ptr<ITimerResolution> CreateTimerResolution() {
    return std::make_unique<LinuxTimerResolution>();
}

}  // namespace keydeck
