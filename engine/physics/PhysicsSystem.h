#pragma once
// The engine's physics service: one PhysicsWorld per engine, stepped at every fixed step.
//
// A step, after the behaviours' FixedUpdate:
//   1. sync: new, changed or moved rigidbodies and colliders are pushed into the world (a moved
//      dynamic body is teleported with its velocities zeroed; a moved kinematic one sweeps).
//      Only the colliders queued since the last sync are looked at: new ones, those whose
//      transform moved (their transforms tell them) and those whose fields were edited;
//      every collider after a rigidbody came or went;
//   2. step listeners (vehicles) apply their controls; the world steps;
//   3. dynamic bodies write their poses back to their transforms; step listeners read back;
//   4. trigger enter/stay/exit and collision enter go to the behaviours of both objects.
// Inactive or destroyed objects leave the world at once and get no more reports.
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/IdTable.h"
#include "engine/physics/PhysicsWorld.h"

namespace dt {

class Collider;
class Rigidbody;

// Something that acts around each physics step (a vehicle applying its controls).
class PhysicsStepListener {
public:
    virtual ~PhysicsStepListener() = default;
    virtual void BeforePhysicsStep() {}
    virtual void AfterPhysicsStep() {}
};

class PhysicsSystem : public EngineService {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    // The service of an engine (made on first use).
    static PhysicsSystem& Of(Engine& engine) { return engine.Service<PhysicsSystem>(); }

    PhysicsWorld& World() { return world_; }
    Engine& GetEngine() const { return engine_; }

    // One fixed step (the engine calls it; tests may too).
    void Step();
    // Pushes pending additions and changes into the world without stepping.
    void Sync();

    Collider* ColliderFor(ColliderId id) const { return byCollider_.Find(id); }
    Rigidbody* RigidbodyFor(BodyId id) const { return byBody_.Find(id); }

    // Internal, for the components.
    void Register(Collider* c);
    void Unregister(Collider* c);
    // From the collider's destructor, when its transform may already be gone.
    void Unregister(Collider* c, bool transformAlive);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    void AddListener(PhysicsStepListener* l);
    void RemoveListener(PhysicsStepListener* l);
    void MarkDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }
    // Looks at a registered collider again at the next sync.
    void Queue(Collider& c);

private:
    void SyncRigidbody(Rigidbody& rb);
    void SyncCollider(Collider& c);
    void DropCollider(Collider& c);
    void WriteBack();
    void Deliver();

    Engine& engine_;
    PhysicsWorld world_;
    int hook_ = 0;
    bool dirty_ = false;
    std::vector<Rigidbody*> rigidbodies_;   // registration order
    std::vector<Collider*> colliders_;
    std::vector<std::uint8_t> queued_;      // per collider: to be synced next time
    bool anyQueued_ = false;
    struct Listener {
        PhysicsStepListener* listener;
        Component* component;               // the same object, to name it in a fault
    };
    std::vector<Listener> listeners_;
    std::vector<Listener> calling_;         // the listeners as the step began
    std::uint64_t listenerEdits_ = 0;       // counts removals, to skip liveness checks
    IdTable<Collider> byCollider_;
    IdTable<Rigidbody> byBody_;
};

} // namespace dt
