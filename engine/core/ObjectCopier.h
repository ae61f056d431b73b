#pragma once
// Copies a live object tree through the type registry (Instantiate): every object and component
// is rebuilt, designer fields are copied, and references that point inside the copied tree are
// remapped to the copy; the rest keep their targets. The copy gets its creation callbacks at once.
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

class Component;
class Engine;
class EngineObject;
class SceneObject;
class Transform;

class ObjectCopier {
public:
    explicit ObjectCopier(Engine& engine) : engine_(engine) {}
    SceneObject* Copy(SceneObject& original, const Vector3& position, const Quaternion& rotation, Transform* parent);

private:
    SceneObject* CloneTree(SceneObject& src, Transform* parent);

    Engine& engine_;
    std::unordered_map<EngineObject*, EngineObject*> map_;    // original -> copy
    std::vector<std::pair<Component*, Component*>> pairs_;    // components whose fields to copy
    std::vector<SceneObject*> created_;
};

} // namespace dt
