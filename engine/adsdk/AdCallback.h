#pragma once
// An SDK callback: an ordered list of listeners with arguments. A listener may name the component
// it belongs to; it is then skipped once that component is gone, and a fault in it (a missing
// reference) is logged as one error line under the component's name. Fire runs the listeners
// present when it begins.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace dt {

template <class... Args>
class AdCallback {
public:
    using Fn = std::function<void(Args...)>;

    // Returns an id for Remove.
    int Add(Fn fn, const Component* owner = nullptr, std::string name = "AdSdk callback") {
        const int id = nextId_++;
        listeners_.push_back({id, owner ? owner->GetHandle() : Handle{}, owner != nullptr, std::move(name), std::move(fn)});
        return id;
    }
    void Remove(int id) {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                         listeners_.end());
    }
    void RemoveOwner(const Component* owner) {
        if (!owner) return;
        const Handle h = owner->GetHandle();
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [h](const Listener& l) { return l.hasOwner && l.owner == h; }),
                         listeners_.end());
    }
    void Clear() { listeners_.clear(); }
    int Count() const { return static_cast<int>(listeners_.size()); }

    void Fire(const Args&... args) {
        // Listeners of dead owners go; the rest run from a copy, so a listener may add or remove.
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [](const Listener& l) { return l.hasOwner && !HandleTable::Resolve(l.owner); }),
                         listeners_.end());
        const auto copy = listeners_;
        for (const Listener& l : copy) {
            const Component* owner = nullptr;
            if (l.hasOwner) {
                owner = static_cast<const Component*>(HandleTable::Resolve(l.owner));
                if (!owner) continue;
            }
            Engine::Guard(owner, l.name, [&] { l.fn(args...); });
        }
    }

private:
    struct Listener {
        int id;
        Handle owner;
        bool hasOwner;
        std::string name;
        Fn fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

} // namespace dt
