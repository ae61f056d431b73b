#pragma once
// Every scene object and component owns a slot in one process-wide handle table. A handle is
// (slot, generation); the generation of a slot rises when its owner dies, so stale handles
// resolve to nothing, even across engines in one test process.
#include <cstdint>
#include <vector>

namespace dt {

class EngineObject;

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;   // 0 = null handle
    bool operator==(const Handle&) const = default;
};

class HandleTable {
public:
    static Handle Allocate(EngineObject* owner);
    static void Release(Handle h);
    static EngineObject* Resolve(Handle h) {
        auto& slots = Slots();
        if (h.generation == 0 || h.index >= slots.size()) return nullptr;
        const Slot& s = slots[h.index];
        return s.generation == h.generation ? s.owner : nullptr;
    }

private:
    struct Slot {
        EngineObject* owner = nullptr;
        uint32_t generation = 1;
    };
    // Inline, so a Resolve (every Ref read) makes no call to reach the table.
    static std::vector<Slot>& Slots() {
        static std::vector<Slot> slots(1);   // slot 0 is never handed out
        return slots;
    }
};

// Base of everything a Ref can point at.
class EngineObject {
public:
    EngineObject() : handle_(HandleTable::Allocate(this)) {}
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() { HandleTable::Release(handle_); }
    Handle GetHandle() const { return handle_; }
    // Ends the handle before the memory goes (references read empty from now on).
    void ReleaseHandle() {
        HandleTable::Release(handle_);
        handle_ = Handle{};
    }

private:
    Handle handle_;
};

} // namespace dt
