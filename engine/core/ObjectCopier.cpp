/*
 * Copies an object tree in passes: CloneTree first builds the objects and components and maps each
 * original to its copy, then Copy fills in the fields, places the root, settles the active flags
 * and runs the creation callbacks. Fields wait for the whole tree because a reference may point to
 * an object that is cloned later. The map and both lists are not cleared between calls, so one
 * copier serves one copy.
 */
#include "engine/core/ObjectCopier.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

SceneObject* ObjectCopier::CloneTree(SceneObject& src, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(engine_, src.name_);
    SceneObject* copy = obj.get();
    engine_.RegisterObject(std::move(obj));
    created_.push_back(copy);
    copy->tag_ = src.tag_;
    copy->activeSelf_ = src.activeSelf_;
    Transform& t = *copy->transform_;
    t.localPosition_ = src.transform_->localPosition_;
    t.localRotation_ = src.transform_->localRotation_;
    t.localScale_ = src.transform_->localScale_;
    if (parent) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
    }
    t.Changed();
    map_[&src] = copy;
    map_[src.transform_] = copy->transform_;
    for (const auto& c : src.components_) {
        // The SceneObject constructor has already made the copy's transform, so creating one here
        // would give it two.
        if (c.get() == src.transform_ || c->IsBeingDestroyed()) continue;
        const TypeInfo* type = c->Type();
        if (!type) continue;
        auto nc = type->Create();
        if (!nc) continue;
        if (c->IsBehaviour()) static_cast<Behaviour&>(*nc).enabled_ = static_cast<const Behaviour&>(*c).enabled_;
        Component* raw = copy->Attach(std::move(nc), false);
        map_[c.get()] = raw;
        pairs_.emplace_back(c.get(), raw);
    }
    for (Transform* child : src.transform_->children_)
        if (!child->Object().destroyed_) CloneTree(child->Object(), copy->transform_);
    return copy;
}

SceneObject* ObjectCopier::Copy(SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    if (original.destroyed_) return nullptr;
    SceneObject* copy = CloneTree(original, parent);
    // A target outside the copied tree is not in the map and comes back unchanged, and so does
    // null.
    const RemapFn remap = [this](EngineObject* target) -> EngineObject* {
        auto it = map_.find(target);
        return it == map_.end() ? target : it->second;
    };
    for (auto& [from, to] : pairs_)
        if (const TypeInfo* type = from->Type())
            for (const FieldInfo* f : type->Fields()) f->Copy(*from, *to, remap);
    copy->transform_->SetPosition(position);
    copy->transform_->SetRotation(rotation);
    for (SceneObject* o : created_) o->RefreshActiveInHierarchy(false);
    // created_ holds each parent before its children, so the parent's flag is settled when a child
    // reads it.
    for (SceneObject* o : created_) {
        const Transform* p = o->transform_->Parent();
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->Object().activeInHierarchy_);
    }
    engine_.RunCreationCallbacks(created_);
    return copy;
}

} // namespace dt
