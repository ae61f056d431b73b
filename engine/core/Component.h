#pragma once
#include <string>

#include "engine/core/Handle.h"

namespace dt {

class SceneObject;
class Transform;
class TypeInfo;

// Something attached to a scene object. Plain components hold data (a label, a collider);
// behaviours add callbacks.
class Component : public EngineObject {
public:
    ~Component() override = default;

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    // The registered type name ("VRGame"), or the C++ name when the type is not registered.
    std::string TypeName() const;
    const TypeInfo* Type() const;
    // "<object path>" of the owner, for log lines.
    std::string Path() const;

    template <class T>
    T* GetComponent() const;

    virtual bool IsBehaviour() const { return false; }
    // Designer fields were written from outside while it runs (a script's "set" step): a
    // component that hands what its fields make to a service (a collider's shape) passes it on.
    virtual void FieldsEdited() {}
    bool IsBeingDestroyed() const { return destroying_; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool destroying_ = false;
};

} // namespace dt
