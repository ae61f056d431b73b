#pragma once
// An ordered set of handlers with no arguments. Add appends; Remove takes out one occurrence;
// Raise runs the set as it was when the raise began. A handler is (target component, bound
// operation), so that removing `this->Unlock` finds it; one whose target is gone is skipped.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Notification {
public:
    template <class T>
    void Add(T* target, void (T::*fn)()) {
        if (!target) return;
        handlers_.push_back(MakeHandler(target, fn));
    }
    template <class T>
    void Remove(T* target, void (T::*fn)()) {
        if (!target) return;
        const Handler probe = MakeHandler(target, fn);
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->Same(probe)) {
                handlers_.erase(it);
                return;
            }
    }
    // A free handler (not tied to a component); the returned id removes it.
    int Add(std::function<void()> fn);
    void Remove(int id);

    // Runs a copy: a handler may add or remove handlers (or raise again) meanwhile.
    void Raise() const {
        const auto snapshot = handlers_;
        RunAll(snapshot);
    }
    // The current set as one callback that later runs exactly these handlers.
    std::function<void()> Snapshot() const {
        auto copy = handlers_;
        return [copy] { RunAll(copy); };
    }
    int Count() const { return static_cast<int>(handlers_.size()); }
    bool Empty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }

private:
    struct Handler {
        Handle target;                 // empty for free handlers
        std::string operation;         // for log lines
        std::vector<unsigned char> key;   // bytes of the member pointer, or the free handler's id
        std::function<void(Component*)> call;
        bool Same(const Handler& o) const { return target == o.target && key == o.key; }
    };

    template <class T>
    static Handler MakeHandler(T* target, void (T::*fn)()) {
        Handler h;
        h.target = static_cast<Component*>(target)->GetHandle();
        h.key.resize(sizeof(fn));
        std::memcpy(h.key.data(), &fn, sizeof(fn));
        if (const TypeInfo* type = TypeRegistry::Of<T>()) h.operation = type->OperationName(&fn, sizeof(fn));
        if (h.operation.empty()) h.operation = "handler";
        h.call = [fn](Component* c) { (static_cast<T*>(c)->*fn)(); };
        return h;
    }
    static void RunAll(const std::vector<Handler>& handlers);

    std::vector<Handler> handlers_;
    int nextId_ = 1;
};

} // namespace dt
