#pragma once
// A bounding volume tree over items numbered 0..n-1. Building reorders the items (the caller
// applies the returned order) so that every leaf covers a contiguous range of them; refitting
// recomputes the boxes for moved items without changing the tree's shape.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/Shape.h"

namespace engine::collision {

class Bvh {
public:
    struct Node {
        Bounds bounds;
        uint32_t first = 0;  // leaf: first item; inner node: first child (the second follows it)
        uint32_t count = 0;  // items in a leaf, 0 for an inner node
    };

    // Returns the new order: position i of the tree holds what was item order[i].
    std::vector<uint32_t> build(std::span<const Bounds> items);
    void refit(std::span<const Bounds> items);
    void clear();

    uint32_t item_count() const { return items_; }
    const std::vector<Node>& nodes() const { return nodes_; }
    // Sum of the inner nodes' areas: grows as refits stretch the tree out of shape.
    float inner_area() const { return inner_area_; }
    float built_inner_area() const { return built_inner_area_; }

    // Calls visit(first, count, max_distance) for each leaf the ray reaches, nearest first;
    // `visit` may lower max_distance to prune what lies further.
    template <class Visit>
    void cast(const RayBounds& ray, float max_distance, Visit&& visit) const;
    // Calls visit(item) for each item whose bounds overlap `box`.
    template <class Visit>
    void overlap(const Bounds& box, const std::span<const Bounds> items, Visit&& visit) const;

    static constexpr int kMaxDepth = 64;

private:
    std::vector<Node> nodes_;
    uint32_t items_ = 0;
    float inner_area_ = 0;
    float built_inner_area_ = 0;
};

template <class Visit>
void Bvh::cast(const RayBounds& ray, float max_distance, Visit&& visit) const {
    if (nodes_.empty()) return;
    struct Entry {
        uint32_t node;
        float entry;
    };
    Entry stack[kMaxDepth + 2];
    int top = 0;
    const float root = ray.entry(nodes_[0].bounds, max_distance);
    if (root < 0) return;
    stack[top++] = {0, root};
    while (top > 0) {
        const Entry e = stack[--top];
        if (e.entry > max_distance) continue;
        const Node& n = nodes_[e.node];
        if (n.count > 0) {
            visit(n.first, n.count, max_distance);
            continue;
        }
        const float a = ray.entry(nodes_[n.first].bounds, max_distance);
        const float b = ray.entry(nodes_[n.first + 1].bounds, max_distance);
        // Far child first on the stack, so the near one is opened next.
        if (a >= 0 && b >= 0) {
            if (a <= b) {
                stack[top++] = {n.first + 1, b};
                stack[top++] = {n.first, a};
            } else {
                stack[top++] = {n.first, a};
                stack[top++] = {n.first + 1, b};
            }
        } else if (a >= 0) {
            stack[top++] = {n.first, a};
        } else if (b >= 0) {
            stack[top++] = {n.first + 1, b};
        }
    }
}

template <class Visit>
void Bvh::overlap(const Bounds& box, const std::span<const Bounds> items, Visit&& visit) const {
    if (nodes_.empty()) return;
    uint32_t stack[kMaxDepth + 2];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[stack[--top]];
        if (!n.bounds.overlaps(box)) continue;
        if (n.count > 0) {
            for (uint32_t i = n.first; i < n.first + n.count; ++i)
                if (items[i].overlaps(box)) visit(i);
            continue;
        }
        stack[top++] = n.first + 1;
        stack[top++] = n.first;
    }
}

}  // namespace engine::collision
