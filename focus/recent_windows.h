#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/foreground_window.h"

namespace keydeck {

// The applications seen in front lately, newest first, one entry per program
// and class: what the rules editor offers to pick from.
class RecentWindows {
public:
    explicit RecentWindows(std::size_t capacity = 20) : capacity_(capacity) {}

    void Add(const ForegroundWindow& window) {
        if (window.program.empty() && window.windowClass.empty()) return;
        std::erase_if(windows_, [&](const ForegroundWindow& w) {
            return w.program == window.program && w.windowClass == window.windowClass;
        });
        windows_.insert(windows_.begin(), window);
        if (windows_.size() > capacity_) windows_.resize(capacity_);
    }
    const std::vector<ForegroundWindow>& windows() const { return windows_; }

private:
    std::size_t capacity_;
    std::vector<ForegroundWindow> windows_;
};

}  // namespace keydeck
