/*
 * Computes world position, rotation and scale from local values and the chain of parents. Getters
 * fill their cached values on first read, one bit of cached_ for each, and a child's read goes
 * through its parent. World setters convert to a value relative to the parent, store it and call
 * Changed, which moves the version on, tells the watchers and clears caches down the tree. Code
 * that writes a local value or parent_ directly must call Changed afterwards, or old world values
 * stay in use.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <sstream>

#include "engine/core/SceneObject.h"

namespace dt {

void Transform::Changed() {
    Moved();
    cached_ = 0;
    // Visits the children even when cached_ was 0 here: a root returns its rotation and scale
    // without caching them, so a child can hold values while its root holds none.
    for (Transform* c : children_) c->ForgetWorldValues();
}

void Transform::ForgetWorldValues() {
    if (!cached_) return;   // nothing below holds a cached value either
    Moved();
    cached_ = 0;
    for (Transform* c : children_) c->ForgetWorldValues();
}

// The link lives in the watcher itself, so a watcher can be on only one transform's list at a
// time. The newest is told first.
void Transform::AddWatcher(TransformWatcher* w) {
    w->nextWatcher_ = watchers_;
    watchers_ = w;
}

void Transform::RemoveWatcher(TransformWatcher* w) {
    // Walks the links rather than the watchers, so the head and a middle entry are unlinked the
    // same way. A watcher that is not on the list changes nothing.
    for (TransformWatcher** at = &watchers_; *at; at = &(*at)->nextWatcher_)
        if (*at == w) {
            *at = w->nextWatcher_;
            w->nextWatcher_ = nullptr;
            return;
        }
}

Vector3 Transform::Position() const {
    if (!parent_) return localPosition_;
    if (!(cached_ & kPosition)) {
        // Under a parent at (10, 0, 0) with scale 2 and no rotation, local (1, 0, 0) gives world
        // (12, 0, 0). Reading the parent's matrix also marks the parent as cached, which lets a
        // later change above reach this transform.
        worldPosition_ = Vector3(parent_->WorldMatrix() * glm::vec4(localPosition_, 1.0f));
        cached_ |= kPosition;
    }
    return worldPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Changed();
}

Quaternion Transform::Rotation() const {
    if (!parent_) return localRotation_;
    if (!(cached_ & kRotation)) {
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
        cached_ |= kRotation;
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q);
    Changed();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Neither value depends on the other: both are taken relative to the parent alone.
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    Changed();
}

Vector3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    if (!(cached_ & kScale)) {
        // Multiplied axis by axis without regard to rotation: under a parent scaled (2, 1, 1), an
        // unscaled child turned 90 degrees still reads (2, 1, 1).
        worldScale_ = parent_->LossyScale() * localScale_;
        cached_ |= kScale;
    }
    return worldScale_;
}

const glm::mat4& Transform::WorldMatrix() const {
    if (!(cached_ & kMatrix)) {
        glm::mat4 local = glm::mat4_cast(localRotation_);
        // Scaling the columns of the rotation matrix applies scale first, then rotation, and the
        // last column adds the translation.
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = glm::vec4(localPosition_, 1.0f);
        worldMatrix_ = parent_ ? parent_->WorldMatrix() * local : local;
        cached_ |= kMatrix;
    }
    return worldMatrix_;
}

const glm::mat4& Transform::InverseWorldMatrix() const {
    if (!(cached_ & kInverse)) {
        inverseMatrix_ = glm::inverse(WorldMatrix());
        cached_ |= kInverse;
    }
    return inverseMatrix_;
}

glm::mat4 Transform::LocalToWorldMatrix() const { return WorldMatrix(); }

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(WorldMatrix() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(InverseWorldMatrix() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 dir = target - Position();
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, up));
}

void Transform::Rotate(const Vector3& euler, Space space) {
    const Quaternion q = math::Euler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * Rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    if (glm::length(axis) < 1e-6f) return;
    const Quaternion q = glm::angleAxis(degrees * math::Deg2Rad, glm::normalize(axis));
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * Rotation());
}

void Transform::Translate(const Vector3& delta, Space space) {
    // The delta is rotated but not scaled, so (0, 0, 1) moves one world unit forward whatever the
    // scale.
    if (space == Space::Self) SetPosition(Position() + Rotation() * delta);
    else SetPosition(Position() + delta);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;   // would make a cycle
    // World values must be read before parent_ changes, since they are computed through the old
    // parent.
    const Vector3 pos = Position();
    const Quaternion rot = Rotation();
    const Vector3 scale = LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        const Vector3 ps = parent_ ? parent_->LossyScale() : Vector3(1);
        // A world scale of 6 under a parent scale of 2 becomes a local 3. Where the parent's scale
        // is 0, the world value is taken as the local one to avoid dividing by zero.
        localScale_ = Vector3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                              ps.z != 0 ? scale.z / ps.z : scale.z);
    }
    // Covers the directly written scale, and the case where local values are kept but now mean
    // another world placement.
    Changed();
    Object().RefreshActiveInHierarchy(true);
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(i)];
}

// Empty parts and "." are skipped and ".." goes up, so "A//B" equals "A/B" and an empty path
// returns this transform. Each step takes the first live child of that name and does not go back
// to try a later one.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (!c->Object().IsDestroyed() && c->Object().Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

SceneObject* Transform::FindFromRoots(const std::vector<SceneObject*>& roots, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* r : roots) {
        if (r->IsDestroyed() || r->Name() != rootName) continue;
        if (slash == std::string_view::npos) return r;
        // For "Root/Door/Handle" this searches "Door/Handle" below the root. If that fails, the
        // loop goes on to the next root of the same name.
        if (Transform* t = r->GetTransform().Find(std::string(path.substr(slash + 1)))) return &t->Object();
    }
    return nullptr;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

} // namespace dt
