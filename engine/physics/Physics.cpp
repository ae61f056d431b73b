/*
 * Answers ray queries against the current engine's physics world, turning the world's handles back
 * into components. Pending collider changes are synced before the ray is cast, so a query can
 * itself update the world. Without a current engine, a ray hits nothing and a gravity change is
 * dropped.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace dt {

Transform* RaycastHit::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           const Rigidbody* ignore, bool hitTriggers) {
    if (!Engine::HasCurrent()) return std::nullopt;
    PhysicsSystem& system = PhysicsSystem::Of(Engine::Current());
    // Colliders added since the last step take part at once.
    if (system.IsDirty()) system.Sync();
    // Handle 0 stands for no body to ignore.
    auto hit = system.World().Raycast(origin, direction, maxDistance, hitTriggers, ignore ? ignore->Handle() : 0);
    if (!hit) return std::nullopt;
    RaycastHit out;
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    out.collider = system.ColliderFor(hit->collider);
    out.rigidbody = system.RigidbodyFor(hit->body);
    // A hit whose handle no longer maps to a component counts as a miss, so callers always get a
    // non-null collider.
    if (!out.collider) return std::nullopt;
    return out;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) {
    auto found = Raycast(origin, direction, maxDistance);
    // On a miss the caller's hit keeps its old contents.
    if (!found) return false;
    hit = *found;
    return true;
}

void Physics::SetGravity(const Vector3& gravity) {
    if (Engine::HasCurrent()) PhysicsSystem::Of(Engine::Current()).World().SetGravity(gravity);
}

} // namespace dt
