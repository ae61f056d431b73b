#pragma once
// Ref<T>: a weak, checked reference to a scene object, transform or component. It is empty when
// unset or once its target is destroyed. `if (ref)` tests it; `ref->` on an empty one throws
// MissingReference, which the engine catches at the callback boundary and logs.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/core/DesignerData.h"
#include "engine/core/Handle.h"

namespace dt {

// Thrown when an empty reference is used. `where` is the address of the Ref, so the engine can
// name the designer field it belongs to.
class MissingReference : public ConfigurationFault {
public:
    MissingReference(const void* where, std::type_index type)
        : ConfigurationFault("missing reference"), where_(where), type_(type) {}
    const void* Where() const { return where_; }
    std::type_index Type() const { return type_; }

private:
    const void* where_;
    std::type_index type_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const EngineObject*>(target)->GetHandle() : Handle{}) {}

    T* Get() const { return static_cast<T*>(HandleTable::Resolve(handle_)); }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { handle_ = Handle{}; }
    Handle GetHandle() const { return handle_; }

    T& Checked() const {
        T* p = Get();
        if (!p) throw MissingReference(this, std::type_index(typeid(T)));
        return *p;
    }

private:
    Handle handle_;
};

} // namespace dt
