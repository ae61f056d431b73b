/*
 * Stores and runs the handlers of a notification. Free handlers share one ordered list with
 * component handlers, marked by a null target handle and keyed by the bytes of their id.
 */
#include "engine/core/Notification.h"

namespace dt {

int Notification::Add(std::function<void()> fn) {
    const int id = nextId_++;
    Handler h;
    h.key.resize(sizeof(id));
    std::memcpy(h.key.data(), &id, sizeof(id));
    h.operation = "handler";
    h.call = [fn = std::move(fn)](Component*) { fn(); };
    handlers_.push_back(std::move(h));
    return id;
}

// An id that is not in the list changes nothing.
void Notification::Remove(int id) {
    std::vector<unsigned char> key(sizeof(id));
    std::memcpy(key.data(), &id, sizeof(id));
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
        if (it->target.generation == 0 && it->key == key) {
            handlers_.erase(it);
            return;
        }
}

void Notification::RunAll(const std::vector<Handler>& handlers) {
    for (const Handler& h : handlers) {
        if (h.target.generation == 0) {
            Engine::Guard(nullptr, h.operation, [&] { h.call(nullptr); });
            continue;
        }
        // Resolved just before each call, so a component whose handle an earlier handler released
        // is skipped.
        auto* target = static_cast<Component*>(HandleTable::Resolve(h.target));
        if (!target) continue;
        Engine::Guard(target, h.operation, [&] { h.call(target); });
    }
}

} // namespace dt
