/*
 * Gives owners slots named by index and generation; releasing a slot raises its generation, so old
 * handles no longer match once the free list reuses the index, last released first.
 */
#include "engine/core/Handle.h"

namespace dt {
namespace {
std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> list;
    return list;
}
} // namespace

Handle HandleTable::Allocate(EngineObject* owner) {
    auto& slots = Slots();
    auto& freeList = FreeList();
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].owner = owner;
    return Handle{index, slots[index].generation};
}

void HandleTable::Release(Handle h) {
    auto& slots = Slots();
    // A second release of one handle fails the generation test, so its index cannot enter the free
    // list twice.
    if (h.index == 0 || h.index >= slots.size() || slots[h.index].generation != h.generation) return;
    Slot& s = slots[h.index];
    s.owner = nullptr;
    // A generation that wraps round to 0 restarts at 1.
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(h.index);
}

} // namespace dt
