// The plainest overlap grid there is, as a peer for ours in the bench: rebuilt from scratch every
// frame (count colliders per cell, prefix sum, scatter), then every candidate in the query's cells
// tested exactly. No incremental upkeep, no blocks, no ordering of the results.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace bench {

class PlainGrid {
public:
    // Colliders all of one radius on a square map [-half, half]²; anything outside lands in the
    // nearest border cell, so answers stay exact.
    PlainGrid(int count, float radius, float half, float cell) : radius_(radius), cell_(cell), origin_(-half) {
        side_ = std::max(1, static_cast<int>(std::ceil(2 * half / cell)));
        x_.resize(static_cast<size_t>(count));
        y_.resize(static_cast<size_t>(count));
        cellOf_.resize(static_cast<size_t>(count));
        start_.resize(static_cast<size_t>(side_) * side_ + 1);
        sortedX_.resize(static_cast<size_t>(count));
        sortedY_.resize(static_cast<size_t>(count));
        sortedId_.resize(static_cast<size_t>(count));
    }

    void place(int i, engine::Vec2 p) {
        x_[static_cast<size_t>(i)] = p.x;
        y_[static_cast<size_t>(i)] = p.y;
    }

    void rebuild() {
        std::fill(start_.begin(), start_.end(), 0u);
        const size_t n = x_.size();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t c = cellIndex(x_[i], y_[i]);
            cellOf_[i] = c;
            ++start_[c + 1];
        }
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        fill_.assign(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = fill_[cellOf_[i]]++;
            sortedX_[at] = x_[i];
            sortedY_[at] = y_[i];
            sortedId_[at] = static_cast<uint32_t>(i);
        }
    }

    // The indices of every collider overlapping the circle, in no particular order.
    size_t query(engine::Vec2 q, float r, std::vector<uint32_t>& out) const {
        out.clear();
        const float reach = r + radius_;
        const int x0 = clampCell(q.x - reach), x1 = clampCell(q.x + reach);
        const int y0 = clampCell(q.y - reach), y1 = clampCell(q.y + reach);
        const float rr = reach * reach;
        for (int cy = y0; cy <= y1; ++cy)
            for (uint32_t e = start_[static_cast<size_t>(cy * side_ + x0)], end = start_[static_cast<size_t>(cy * side_ + x1 + 1)];
                 e < end; ++e) {
                const float dx = sortedX_[e] - q.x, dy = sortedY_[e] - q.y;
                if (dx * dx + dy * dy <= rr) out.push_back(sortedId_[e]);
            }
        return out.size();
    }

private:
    int clampCell(float v) const {
        const float c = std::floor((v - origin_) / cell_);
        return c < 0 ? 0 : c >= static_cast<float>(side_) ? side_ - 1 : static_cast<int>(c);
    }
    uint32_t cellIndex(float x, float y) const { return static_cast<uint32_t>(clampCell(y) * side_ + clampCell(x)); }

    float radius_, cell_, origin_;
    int side_ = 1;
    std::vector<float> x_, y_;
    std::vector<uint32_t> cellOf_, start_, fill_;
    std::vector<float> sortedX_, sortedY_;
    std::vector<uint32_t> sortedId_;
};

}  // namespace bench
