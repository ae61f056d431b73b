#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace dt {

enum class Space { Self, World };

// Told whenever a transform's world placement may have changed (the same moments its Version()
// moves on), so a system can keep a list of what moved instead of looking at everything.
class TransformWatcher {
public:
    virtual void TransformMoved() = 0;

protected:
    ~TransformWatcher() = default;

private:
    friend class Transform;
    TransformWatcher* nextWatcher_ = nullptr;
};

class Transform : public Component {
public:
    // Local values (relative to the parent).
    const Vector3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Changed();
    }
    const Quaternion& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Changed();
    }
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Changed();
    }
    // Local Euler angles in degrees, each read back in [0, 360).
    Vector3 LocalEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        localRotation_ = math::Euler(degrees);
        Changed();
    }

    // World values.
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    // Both at once: the same values as SetPosition then SetRotation, counted as one change.
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * math::Forward(); }
    Vector3 Right() const { return Rotation() * math::Right(); }
    Vector3 Up() const { return Rotation() * math::Up(); }

    // Turns so that +Z points at the target, keeping +Y toward the world up vector.
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = math::Up());
    void LookAt(const Transform& target) { LookAt(target.Position()); }
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void Translate(const Vector3& delta, Space space = Space::Self);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }
    glm::mat4 LocalToWorldMatrix() const;

    Transform* Parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world placement is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    // Finds a descendant by a "A/B/C" path of names.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform& ancestor) const;
    // The object at "Root/Child/..." among these roots (the first root of that name that has the
    // rest of the path); nullptr if none.
    static SceneObject* FindFromRoots(const std::vector<SceneObject*>& roots, std::string_view path);
    Transform& Root();

    // Moves on whenever this transform's world placement may have changed (its own values, its
    // parent or any ancestor's), so a system can tell an unchanged transform by one comparison.
    // Read the world values before noting it: a change is counted only once after each read.
    std::uint32_t Version() const { return version_; }
    // A watcher hears of every version change until it is removed (it must be removed before it
    // goes away; the transform keeps no other hold on it).
    void AddWatcher(TransformWatcher* w);
    void RemoveWatcher(TransformWatcher* w);

private:
    friend class SceneObject;
    friend class Engine;
    friend class ObjectCopier;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // World values are computed on first read and kept until this transform or an ancestor
    // changes. A child holds a cached value only while its parent holds one, so marking stops
    // at a transform that holds none.
    enum : std::uint8_t { kMatrix = 1, kRotation = 2, kScale = 4, kPosition = 8, kInverse = 16 };
    void Changed();                 // own values changed: this and the descendants recompute
    void ForgetWorldValues();       // an ancestor changed
    void Moved() {                  // the version moves on and the watchers hear of it
        ++version_;
        for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->TransformMoved();
    }
    const glm::mat4& WorldMatrix() const;
    const glm::mat4& InverseWorldMatrix() const;
    mutable std::uint8_t cached_ = 0;
    std::uint32_t version_ = 0;
    TransformWatcher* watchers_ = nullptr;
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldPosition_{0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::mat4 inverseMatrix_{1.0f};
};

} // namespace dt
