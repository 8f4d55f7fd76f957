#include "platform/sim/sim_input.h"

namespace keydeck {

bool SimProgramLauncher::Open(const std::string& path, const std::string& arguments) {
    std::lock_guard lock(mutex_);
    started_.push_back({path, arguments});
    return !path.empty();
}

std::vector<SimProgramLauncher::Started> SimProgramLauncher::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

}  // namespace keydeck
