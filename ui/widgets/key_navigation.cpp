#include "ui/widgets/key_navigation.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "ui/widgets/coord_button_image.h"

namespace keydeck {
namespace {

bool HasArea(const CoordButton& key) {
    return key.right > key.left && key.bottom > key.top;
}

// Twice the centre, to stay in integers.
int MidX2(const CoordButton& key) {
    return key.left + key.right;
}
int MidY2(const CoordButton& key) {
    return key.top + key.bottom;
}

int SmallestHeight(const std::vector<CoordButton>& keys) {
    int smallest = std::numeric_limits<int>::max();
    for (const auto& key : keys) {
        if (HasArea(key)) smallest = std::min(smallest, key.bottom - key.top);
    }
    return smallest == std::numeric_limits<int>::max() ? 0 : smallest;
}

}  // namespace

std::vector<std::vector<std::size_t>> KeyRows(const std::vector<CoordButton>& keys) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (HasArea(keys[i])) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(keys[a].top, keys[a].left) < std::tie(keys[b].top, keys[b].left);
    });
    const int tolerance = SmallestHeight(keys) / 2;
    std::vector<std::vector<std::size_t>> rows;
    int rowTop = 0;
    for (std::size_t index : order) {
        if (rows.empty() || keys[index].top - rowTop > tolerance) {
            rows.emplace_back();
            rowTop = keys[index].top;
        }
        rows.back().push_back(index);
    }
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a].left < keys[b].left; });
    }
    return rows;
}

std::optional<std::size_t> NextKey(const std::vector<CoordButton>& keys, std::size_t from,
                                   KeyStep step) {
    if (from >= keys.size() || !HasArea(keys[from])) return std::nullopt;
    const CoordButton& at = keys[from];
    if (step == KeyStep::kRowStart || step == KeyStep::kRowEnd || step == KeyStep::kFirst ||
        step == KeyStep::kLast) {
        const auto rows = KeyRows(keys);
        if (step == KeyStep::kFirst) return rows.front().front();
        if (step == KeyStep::kLast) return rows.back().back();
        for (const auto& row : rows) {
            if (std::find(row.begin(), row.end(), from) == row.end()) continue;
            return step == KeyStep::kRowStart ? row.front() : row.back();
        }
        return std::nullopt;
    }
    const bool horizontal = step == KeyStep::kLeft || step == KeyStep::kRight;
    // Neighbouring keys may touch or overlap by a pixel or two.
    const int slack = std::max(1, SmallestHeight(keys) / 8);
    // Candidates: the gap to them along the step, and how far their middle is
    // from this key's across it.
    struct Candidate {
        std::size_t index;
        int gap;
        int across;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CoordButton& key = keys[i];
        if (i == from || !HasArea(key)) continue;
        int gap = 0;
        switch (step) {
            case KeyStep::kLeft:
                gap = at.left - key.right;
                break;
            case KeyStep::kRight:
                gap = key.left - at.right;
                break;
            case KeyStep::kUp:
                gap = at.top - key.bottom;
                break;
            default:
                gap = key.top - at.bottom;
                break;
        }
        if (gap < -slack) continue;
        if (horizontal) {
            // Beside it: the two share some of their height.
            if (std::min(at.bottom, key.bottom) - std::max(at.top, key.top) <= 0) continue;
        }
        const int across =
            horizontal ? std::abs(MidY2(key) - MidY2(at)) : std::abs(MidX2(key) - MidX2(at));
        candidates.push_back({i, std::max(gap, 0), across});
    }
    if (candidates.empty()) return std::nullopt;
    // The nearest row (or column) first, then the key in it nearest the middle.
    int nearest = std::numeric_limits<int>::max();
    for (const auto& c : candidates) nearest = std::min(nearest, c.gap);
    const int band = nearest + std::max(1, SmallestHeight(keys) / 2);
    const Candidate* best = nullptr;
    for (const auto& c : candidates) {
        if (c.gap > band) continue;
        if (best == nullptr ||
            std::tie(c.across, c.gap, keys[c.index].top, keys[c.index].left) <
                std::tie(best->across, best->gap, keys[best->index].top, keys[best->index].left)) {
            best = &c;
        }
    }
    return best->index;
}

}  // namespace keydeck
