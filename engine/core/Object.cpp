#include "engine/core/Object.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {
struct HandleTable {
    std::vector<detail::HandleSlot> slots{detail::HandleSlot{}};  // slot 0 is never used
    std::vector<uint32_t> free;
};
// Never destroyed: assets cached in other statics (templates own objects) may outlive any order
// of static destruction.
HandleTable& table() {
    static HandleTable* t = new HandleTable;
    return *t;
}
}  // namespace

Object* detail::lookup_handle(uint32_t index, uint32_t generation) {
    auto& slots = table().slots;
    if (index >= slots.size()) return nullptr;
    const HandleSlot& s = slots[index];
    return s.generation == generation ? s.object : nullptr;
}

void detail::absent_reference_used() {
    std::fputs("engine: an absent reference was dereferenced (its object was destroyed)\n", stderr);
    std::abort();
}

Object::Object() {
    HandleTable& t = table();
    if (!t.free.empty()) {
        index_ = t.free.back();
        t.free.pop_back();
    } else {
        index_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    detail::HandleSlot& s = t.slots[index_];
    s.object = this;
    generation_ = s.generation;
}

Object::~Object() {
    HandleTable& t = table();
    detail::HandleSlot& s = t.slots[index_];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 marks a null reference
    t.free.push_back(index_);
}

}  // namespace engine
