#pragma once
// A named, tagged object of the scene with a transform and components.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace dt {

class Engine;

class SceneObject : public EngineObject {
public:
    explicit SceneObject(Engine& engine, std::string name = "Object");
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Sets the own active flag; behaviours below get OnEnable or OnDisable as the hierarchy changes.
    void SetActive(bool active);

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }
    Engine& GetEngine() const { return *engine_; }
    // "Root/Child/This"
    std::string Path() const;
    bool IsDestroyed() const { return destroyed_; }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsBeingDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsBeingDestroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Adds a component; a behaviour on an active object gets OnCreate and OnEnable at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), true);
        return raw;
    }
    // Adds a component of a registered type by name; nullptr (and an error line) if unknown.
    Component* AddComponent(const std::string& typeName);
    Component* FindComponent(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Internal (scene loading): sets the own active flag without running callbacks.
    void InitActive(bool active) {
        activeSelf_ = active;
        RefreshActiveInHierarchy(false);
    }
    // Internal: attach without running callbacks (scene loading runs them in batches).
    Component* Attach(std::unique_ptr<Component> c, bool runCallbacks);

private:
    friend class Engine;
    friend class ObjectCopier;
    friend class Transform;
    void RefreshActiveInHierarchy(bool runCallbacks);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    size_t slot_ = 0;   // index in the engine's object list
};

template <class T>
T* Component::GetComponent() const { return object_->GetComponent<T>(); }

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children())
        if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->Children())
        for (T* t : child->Object().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->Parent())
        if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
}

} // namespace dt
