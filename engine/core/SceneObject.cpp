/*
 * Owns an object's components and keeps its effective active state in step with its parents. That
 * state is cached in activeInHierarchy_, and a change is pushed down the tree by
 * RefreshActiveInHierarchy, which can also let the engine update the behaviours. Components added
 * by name or by type both go through Attach, which takes ownership before it tells the engine.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

// The transform is stored directly and not through Attach, so the engine gets no attach notice for
// it. It is the first component and exists for the object's whole life.
SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->object_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    if (destroyed_) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy(true);
}

void SceneObject::RefreshActiveInHierarchy(bool runCallbacks) {
    const Transform* parent = transform_->Parent();
    const bool now = activeSelf_ && (!parent || parent->Object().activeInHierarchy_) && !destroyed_;
    const bool changed = now != activeInHierarchy_;
    // Stored before the callbacks run, so that they and the children below see the new state.
    activeInHierarchy_ = now;
    // The children depend on this object only through that flag, so an unchanged value ends the
    // walk here.
    if (!changed) return;
    if (runCallbacks) {
        // Copy: callbacks may add components.
        std::vector<Handle> behaviours;
        for (const auto& c : components_)
            if (c->IsBehaviour()) behaviours.push_back(c->GetHandle());
        // A callback may destroy a later behaviour; its handle then resolves to null and it is
        // skipped.
        for (Handle h : behaviours)
            if (auto* b = static_cast<Behaviour*>(HandleTable::Resolve(h))) engine_->RefreshBehaviour(*b);
    }
    // Iterates over a copy, because callbacks may change the child list.
    const auto children = transform_->Children();
    for (Transform* child : children) child->Object().RefreshActiveInHierarchy(runCallbacks);
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const Transform* p = transform_->Parent(); p; p = p->Parent()) path = p->Object().Name() + "/" + path;
    return path;
}

Component* SceneObject::Attach(std::unique_ptr<Component> c, bool runCallbacks) {
    if (!c) return nullptr;
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->OnComponentAttached(*raw, runCallbacks);
    return raw;
}

Component* SceneObject::AddComponent(const std::string& typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        Log::Error("AddComponent on '" + Path() + "': unknown component type '" + typeName + "'");
        return nullptr;
    }
    auto c = type->Create();
    if (!c) {
        Log::Error("AddComponent on '" + Path() + "': type '" + typeName + "' cannot be created");
        return nullptr;
    }
    return Attach(std::move(c), true);
}

// For a registered name, a component of a derived type matches too, since the walk follows Base().
// An unregistered name must equal the component's own type name.
Component* SceneObject::FindComponent(const std::string& typeName) const {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    for (const auto& c : components_) {
        if (c->IsBeingDestroyed()) continue;
        if (type) {
            for (const TypeInfo* t = c->Type(); t; t = t->Base())
                if (t == type) return c.get();
        } else if (c->TypeName() == typeName) {
            return c.get();
        }
    }
    return nullptr;
}

} // namespace dt
