#pragma once
// Base of the collider components. A collider belongs to the nearest enabled Rigidbody on its
// object or an ancestor; without one it is static (it moves only when its transform is moved).
// A trigger has no contact response: it reports other colliders entering, staying in (every
// physics step) and leaving it. Sizes are in the object's units and scaled by its scale.
// The physics looks at a collider again when its transform moves or after FieldsEdited(): code
// that changes a size, centre or trigger flag of a collider already in the world calls it (a
// script's "set" step does).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"

namespace dt {

class PhysicsSystem;
class Rigidbody;

class Collider : public Behaviour {
public:
    Vector3 center{0, 0, 0};   // offset in the object's frame
    bool isTrigger = false;

    static void Describe(TypeBuilder<Collider>& type);

    // The body this collider is part of, or nullptr when it is static.
    Rigidbody* AttachedRigidbody() const;
    bool IsInWorld() const { return id_ != 0; }
    // A static collider takes its transform's placement now (otherwise at the next step).
    void SyncTransform();
    ColliderId Handle() const { return id_; }
    void FieldsEdited() override;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

protected:
    // The shape in the object's own frame with its scale applied (centre not yet moved into the
    // body's frame).
    virtual ShapeDesc LocalShape(const Vector3& scale) const = 0;
    // A cheap fingerprint of the size fields, compared every step to notice designer changes.
    virtual Vector4 SizeKey() const = 0;

private:
    friend class PhysicsSystem;
    // Queues the collider for the next sync when its transform moves.
    struct MoveWatch final : TransformWatcher {
        Collider* collider = nullptr;
        void TransformMoved() override;
    };
    MoveWatch moveWatch_;
    PhysicsSystem* system_ = nullptr;   // while registered
    std::size_t systemSlot_ = 0;        // its place in the system's list
    ColliderId id_ = 0;
    BodyId body_ = 0;          // the body it is on (its own static body or a rigidbody's)
    BodyId ownStatic_ = 0;     // its own static body, when it has no rigidbody
    Rigidbody* owner_ = nullptr;
    bool registered_ = false;
    Vector4 appliedSize_{-1, -1, -1, -1};   // never a real size: the first sync builds it
    Vector3 appliedCenter_{0, 0, 0};
    Vector3 appliedScale_{1, 1, 1};
    bool appliedTrigger_ = false;
    Vector3 lastPosition_{0, 0, 0};
    Quaternion lastRotation_{1, 0, 0, 0};
    std::uint32_t syncedVersion_ = 0;   // the transform's version when it was last read
};

} // namespace dt
