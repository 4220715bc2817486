/*
 * Builds a bounding volume tree from the top down and recomputes its boxes once items have moved.
 * build() works off a stack of tasks, each a node plus the range of item records it covers; it
 * splits the range by binned surface area cost, or at the median where binning can't help, and
 * reorders the records in place so each child owns a contiguous part. It finishes by running
 * refit() on the reordered boxes and keeps the resulting area as the baseline for judging later
 * refits. Leaves address positions in the returned order, so refit() must be given the boxes in
 * that order.
 */
#include "engine/physics/Bvh.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine::collision {
namespace {

// Larger ranges are split whatever the cost says; only a node at kMaxDepth may become a bigger
// leaf.
constexpr uint32_t kMaxLeaf = 4;
constexpr float kVisitCost = 1;
constexpr int kBins = 16;
// Below this depth splits stop looking for the best place and halve the items, so a pathological
// layout still gives a tree shallow enough for the fixed traversal stacks.
constexpr int kMedianDepth = Bvh::kMaxDepth - 24;

// Centres of huge or broken bounds would be infinite or NaN and break the ordering below.
Vec3 centre_of(const Bounds& b) {
    Vec3 c = b.center();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(c[i])) c[i] = 0;
    return c;
}

// With lo 2, width 8 and 4 bins the scale is 0.5: a centre at 5 gives 1.5 and lands in bin 1,
// while one at 10 gives 4 and is held to bin 3.
int bin_of(float c, float lo, float scale, int bins) {
    const float f = (c - lo) * scale;
    if (!(f >= 0)) return 0;  // also NaN
    // The range is tested before the cast because converting a float too large for int is
    // undefined.
    return f < static_cast<float>(bins) ? static_cast<int>(f) : bins - 1;
}

}  // namespace

void Bvh::clear() {
    nodes_.clear();
    items_ = 0;
    inner_area_ = built_inner_area_ = 0;
}

std::vector<uint32_t> Bvh::build(std::span<const Bounds> boxes) {
    clear();
    const auto n = static_cast<uint32_t>(boxes.size());
    items_ = n;
    // Sorted in place as records, so every pass over a range reads memory in order.
    struct Item {
        Bounds box;
        Vec3 centre;
        uint32_t index;
    };
    std::vector<Item> items(n);
    for (uint32_t i = 0; i < n; ++i) items[i] = {boxes[i], centre_of(boxes[i]), i};
    // The bounds of a range's boxes and of their centres.
    struct Extent {
        Bounds box = empty_bounds(), centres = empty_bounds();
        void add(const Bounds& b, Vec3 c) {
            box = merge(box, b);
            centres = merge(centres, Bounds{c, c});
        }
        // Lets the extents of whole bins be summed into a child's extent without reading the items
        // again.
        void add(const Extent& e) {
            box = merge(box, e.box);
            centres = merge(centres, e.centres);
        }
    };
    auto extent_of = [&](uint32_t begin, uint32_t end) {
        Extent e;
        for (uint32_t i = begin; i < end; ++i) e.add(items[i].box, items[i].centre);
        return e;
    };

    struct Task {
        uint32_t node, begin, end;
        int depth;
        Extent extent;
    };
    std::vector<Task> tasks;
    if (n > 0) {
        tasks.push_back({0, 0, n, 0, extent_of(0, n)});
        // Every leaf holds at least one item, so there are at most 2n - 1 nodes and the vector
        // never regrows during the build.
        nodes_.reserve(2 * static_cast<size_t>(n));
        nodes_.push_back({});
    }
    while (!tasks.empty()) {
        const Task t = tasks.back();
        tasks.pop_back();
        const Bounds& box = t.extent.box;
        nodes_[t.node].bounds = box;
        const uint32_t count = t.end - t.begin;
        auto make_leaf = [&] {
            nodes_[t.node].first = t.begin;
            nodes_[t.node].count = count;
        };
        // From kMedianDepth on, 24 halvings bring up to 16,777,216 items down to one, so the depth
        // limit leaves several items in a leaf only for ranges larger than that.
        if (count <= 1 || t.depth >= kMaxDepth) {
            make_leaf();
            continue;
        }

        const Vec3 spread = t.extent.centres.max - t.extent.centres.min;
        const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
        const float lo = t.extent.centres.min[axis];
        const float width = spread[axis];
        uint32_t mid = t.begin;
        Extent left, right;
        // Written as !(width > 0) so that NaN is caught along with zero. An infinite width,
        // possible when finite centres lie very far apart, would make the bin scale 0.
        bool halve = t.depth >= kMedianDepth || !(width > 0) || !std::isfinite(width);
        if (!halve) {
            struct Bin {
                Extent extent;
                uint32_t count = 0;
            } bins[kBins];
            // Small ranges get fewer bins: sweeping empty ones is most of their cost.
            const int used = static_cast<int>(std::min<uint32_t>(kBins, count));
            const float scale = static_cast<float>(used) / width;
            for (uint32_t i = t.begin; i < t.end; ++i) {
                Bin& b = bins[bin_of(items[i].centre[axis], lo, scale, used)];
                b.extent.add(items[i].box, items[i].centre);
                ++b.count;
            }
            // Surface area cost of each split plane, swept from both sides.
            float right_cost[kBins] = {};
            Bounds acc = empty_bounds();
            uint32_t acc_count = 0;
            for (int i = used - 1; i > 0; --i) {
                acc = merge(acc, bins[i].extent.box);
                acc_count += bins[i].count;
                // Holds the cost of bins i to used - 1 together. A side without items counts as 0,
                // so the area of an empty box never enters the sum.
                right_cost[i] = acc_count ? acc.half_area() * static_cast<float>(acc_count) : 0.0f;
            }
            acc = empty_bounds();
            acc_count = 0;
            int best_split = -1;
            float best_cost = 0;
            for (int i = 1; i < used; ++i) {
                acc = merge(acc, bins[i - 1].extent.box);
                acc_count += bins[i - 1].count;
                // A plane with all items on one side would give an empty child and make no
                // progress.
                if (acc_count == 0 || acc_count == count) continue;
                const float cost = acc.half_area() * static_cast<float>(acc_count) + right_cost[i];
                if (best_split < 0 || cost < best_cost) best_split = i, best_cost = cost;
            }
            // Costs in units of the node's area: kVisitCost for visiting the node, one per item tested.
            const float area = box.half_area();
            // For example, 3 items in a node of area 10 cost 30 as a leaf. A best split of 18
            // totals 10 + 18 = 28 and is taken; one of 22 totals 32, so the leaf stays.
            if (count <= kMaxLeaf &&
                (best_split < 0 || static_cast<float>(count) * area <= kVisitCost * area + best_cost)) {
                make_leaf();
                continue;
            }
            if (best_split < 0) {
                halve = true;
            } else {
                // Must use the same bin_of() arguments as the counting pass. Only then do the bin
                // extents added up below match the items that really went to each side.
                auto it = std::partition(items.begin() + t.begin, items.begin() + t.end, [&](const Item& item) {
                    return bin_of(item.centre[axis], lo, scale, used) < best_split;
                });
                mid = static_cast<uint32_t>(it - items.begin());
                for (int i = 0; i < used; ++i) (i < best_split ? left : right).add(bins[i].extent);
            }
        }
        if (halve) {
            // Items with coinciding centres can't be told apart, so a small group stays together.
            // Ten of them are halved into 5 and 5, then each 5 into leaves of 2 and 3.
            if (!(width > 0) && count <= kMaxLeaf) {
                make_leaf();
                continue;
            }
            mid = t.begin + count / 2;
            // Only the middle element needs its sorted place, which is cheaper than a full sort.
            // The bins don't line up with this cut, so both extents are measured afresh.
            std::nth_element(items.begin() + t.begin, items.begin() + mid, items.begin() + t.end,
                             [&](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
            left = extent_of(t.begin, mid);
            right = extent_of(mid, t.end);
        }
        const auto first = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back({});
        nodes_.push_back({});
        nodes_[t.node].first = first;
        nodes_[t.node].count = 0;
        tasks.push_back({first + 1, mid, t.end, t.depth + 1, right});
        tasks.push_back({first, t.begin, mid, t.depth + 1, left});
    }

    std::vector<uint32_t> order(n);
    std::vector<Bounds> placed(n);
    for (uint32_t i = 0; i < n; ++i) {
        order[i] = items[i].index;
        placed[i] = items[i].box;
    }
    refit(placed);
    built_inner_area_ = inner_area_;
    return order;
}

void Bvh::refit(std::span<const Bounds> items) {
    // Children always follow their parent, so one backward pass sees children first.
    float area = 0;
    // Testing before decrementing lets the unsigned index reach 0 and skips the loop for an empty
    // tree.
    for (size_t i = nodes_.size(); i-- > 0;) {
        Node& n = nodes_[i];
        if (n.count > 0) {
            Bounds b = empty_bounds();
            // The size check keeps a span shorter than the built item count from being read past
            // its end.
            for (uint32_t k = n.first; k < n.first + n.count && k < items.size(); ++k) b = merge(b, items[k]);
            n.bounds = b;
        } else {
            n.bounds = merge(nodes_[n.first].bounds, nodes_[n.first + 1].bounds);
            area += n.bounds.half_area();
        }
    }
    inner_area_ = area;
}

}  // namespace engine::collision
