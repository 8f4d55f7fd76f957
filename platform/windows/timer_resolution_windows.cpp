#include "platform/timer_resolution.h"

#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

namespace keydeck {
namespace {

// The default tick is 15.6 ms; a 10 ms macro delay needs 1 ms.
constexpr UINT kPeriodMs = 1;

class WindowsTimerResolution final : public ITimerResolution {
public:
    void Raise() override { ::timeBeginPeriod(kPeriodMs); }
    void Release() override { ::timeEndPeriod(kPeriodMs); }
};

}  // namespace

std::unique_ptr<ITimerResolution> CreateTimerResolution() {
    return std::make_unique<WindowsTimerResolution>();
}

}  // namespace keydeck
