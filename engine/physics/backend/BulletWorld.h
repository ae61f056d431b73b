#pragma once
// The Bullet side of PhysicsWorld. Only backend files include this header.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/IdTable.h"
#include "engine/physics/PhysicsWorld.h"

namespace dt {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat FromBt(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Collision groups: what meets what.
enum PhysicsGroup : int {
    GroupDynamic = 1,
    GroupStatic = 2,
    GroupKinematic = 4,
    GroupTrigger = 8,
};

// Tags kept in btCollisionObject::userIndex so a Bullet object leads back to its record.
enum PhysicsObjectTag : int { TagNone = 0, TagBody = 1, TagCollider = 2 };

class VehicleLink {
public:
    virtual ~VehicleLink() = default;
    virtual BodyId Chassis() const = 0;
    // The chassis body or the world is going away.
    virtual void Detach() = 0;
};

struct PhysicsWorld::Impl {
    struct Body;
    struct Collider {
        ColliderId id = 0;
        BodyId body = 0;
        ColliderDesc desc;
        std::unique_ptr<btCollisionShape> shape;
        // Own collision object: a static solid collider or any trigger. Null for a solid
        // collider that is a child of its body's compound.
        std::unique_ptr<btCollisionObject> object;
        int childIndex = -1;
        Body* owner = nullptr;   // the body it is on (lives as long as the collider)
    };

    struct Body {
        BodyId id = 0;
        BodyDesc desc;
        BodyKind kind = BodyKind::Static;
        glm::vec3 position{0.0f};          // static bodies keep their own pose
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        std::vector<ColliderId> colliders;  // in the order added
        std::vector<ColliderId> children;   // solid colliders in compound child order
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;  // dynamic or kinematic bodies only
        bool inWorld = false;
        btVector3 preStepVelocity{0, 0, 0};  // linear velocity as the last step began
    };

    WorldDesc desc;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btGhostPairCallback ghostCallback;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btEmptyShape emptyShape;

    // Owners; their order is never relied on. Look-ups by id go through the tables below,
    // which hold the same records.
    std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
    std::unordered_map<ColliderId, std::unique_ptr<Collider>> colliders;
    IdTable<Body> bodyById;
    IdTable<Collider> colliderById;
    std::vector<Collider*> triggers;         // every trigger collider
    std::vector<Collider*> movingTriggers;   // those carried by a moving body, placed every step
    std::vector<Body*> rigidBodies;          // bodies with a Bullet rigid body
    std::uint32_t nextId = 1;
    std::uint64_t steps = 0;

    // (trigger, other) pairs overlapping after the last step; (low, high) solid pairs touching.
    // Both sorted, without repeats; the `found` lists are this step's, kept for their room.
    using Pair = std::pair<ColliderId, ColliderId>;
    std::vector<Pair> overlaps;
    std::vector<Pair> touching;
    std::vector<Pair> foundOverlaps;
    struct Touch {
        Pair key;
        std::uint32_t order;             // the first contact point of the pair this step, in
        const btPersistentManifold* mf;  // the dispatcher's manifold order
        int point;
    };
    std::vector<Touch> foundTouches;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<ContactEvent> contactEvents;

    std::vector<VehicleLink*> vehicles;

    explicit Impl(const WorldDesc& d);
    ~Impl();

    std::uint32_t NewId();
    Body* FindBody(BodyId id) const { return bodyById.Find(id); }
    Collider* FindCollider(ColliderId id) const { return colliderById.Find(id); }
    void AddBody(std::unique_ptr<Body> b);
    void EraseBody(BodyId id);
    Collider& AddCollider(std::unique_ptr<Collider> c);
    void EraseCollider(ColliderId id);
    btTransform ObjectTransform(const Body& b) const;         // origin pose
    btTransform CentreTransform(const Body& b, const btTransform& origin) const;
    void RebuildCompound(Body& b);
    void UpdateMassProps(Body& b);
    void AddRigidToWorld(Body& b);
    void RemoveRigidFromWorld(Body& b);
    // Places a static body's colliders at its pose `origin` (its ObjectTransform).
    void PlaceStaticColliders(Body& b, const btTransform& origin);
    void SyncTriggers();
    void CollectTriggerEvents();
    void CollectContactEvents();
    ColliderId ColliderOf(const btCollisionObject* object, int childIndex) const;
    void ForgetCollider(ColliderId id);
    void ForgetTrigger(const Collider* c);
};

} // namespace dt
