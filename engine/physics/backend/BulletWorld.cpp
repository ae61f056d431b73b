/*
 * Runs the rigid-body simulation on Bullet behind integer handles: callers create bodies, attach
 * colliders, call Step, then read the trigger and contact events it leaves. Dynamic and kinematic
 * bodies own a btRigidBody whose solid colliders are merged into one compound shape; triggers and
 * the colliders of static bodies are collision objects of their own. Bullet objects carry raw
 * pointers back to the Body or Collider records, so a record must leave the Bullet world and the
 * pointer lists before it is freed. Callers see the pose of the object's origin, while a
 * btRigidBody sits at the centre of mass.
 */
#include "engine/physics/backend/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dt {
namespace {

// A trigger on a moving body has a bit of its own because, unlike one on a static body, it must
// also meet static geometry.
constexpr int GroupMovingTrigger = 16;
constexpr int MaskAll = GroupDynamic | GroupStatic | GroupKinematic | GroupTrigger | GroupMovingTrigger;

// Who a collision object of each kind meets. A trigger on a static body looks for moving
// bodies only; a trigger carried by a moving body also sees the static world.
int GroupOf(PhysicsWorld::Impl::Body& b) {
    switch (b.kind) {
    case BodyKind::Dynamic: return GroupDynamic;
    case BodyKind::Kinematic: return GroupKinematic;
    case BodyKind::Static: return GroupStatic;
    }
    return GroupStatic;
}
// Bullet pairs two objects only when each one's mask contains the other's group, so the rows must
// agree in both directions: the kinematic row names GroupTrigger and the trigger row names
// GroupKinematic, and dropping either would end that pair. Static and kinematic objects do not
// meet each other, nor do two triggers.
int MaskOf(int group) {
    switch (group) {
    case GroupDynamic: return MaskAll;
    case GroupKinematic: return GroupDynamic | GroupTrigger | GroupMovingTrigger;
    case GroupStatic: return GroupDynamic | GroupMovingTrigger;
    case GroupTrigger: return GroupDynamic | GroupKinematic;
    case GroupMovingTrigger: return GroupDynamic | GroupKinematic | GroupStatic;
    }
    return MaskAll;
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(glm::quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Gives a unit quaternion for whatever comes in: (2, 0, 0, 0) is divided by its length 2, while a
// non-finite or nearly zero one, which has no usable direction, becomes the identity.
glm::quat SafeRotation(glm::quat q) {
    float len = glm::length(q);
    if (!Finite(q) || len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / len;
}

// Returns null for sizes that are zero, negative or not finite. AddCollider relies on this to
// refuse the collider before anything has been registered.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& s) {
    switch (s.kind) {
    case ShapeKind::Box: {
        glm::vec3 h = s.halfExtents;
        if (!Finite(h) || h.x <= 0.0f || h.y <= 0.0f || h.z <= 0.0f) return nullptr;
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        // The margin sits inside the box; keep it well below the smallest half size.
        float smallest = std::min({h.x, h.y, h.z});
        // Half sizes of 0.5 keep the margin 0.04, since 0.5 * 0.25 = 0.125 is larger; a plate with
        // a half thickness of 0.1 gets 0.025.
        box->setMargin(std::min(0.04f, smallest * 0.25f));
        return box;
    }
    case ShapeKind::Sphere:
        if (!std::isfinite(s.radius) || s.radius <= 0.0f) return nullptr;
        return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Plane:
        // The plane faces up the y axis and passes through the collider's centre. It is endless
        // and cannot have a mass, which is why AddCollider accepts it on static bodies only.
        return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    }
    return nullptr;
}

btTransform Translation(glm::vec3 v) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(v));
    return t;
}

// Nearest-hit ray callback that remembers the compound child that was hit and can skip one body.
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    NearestRay(const btVector3& from, const btVector3& to, const btCollisionObject* skipped)
        : ClosestRayResultCallback(from, to), skip(skipped) {}
    const btCollisionObject* skip;
    int childIndex = -1;

    // Runs before the exact ray test of an object, so a skipped body cannot hide what lies behind
    // it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (skip && proxy->m_clientObject == skip) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        // Bullet calls this again for each nearer hit, so the value left at the end belongs to the
        // nearest one. For a compound the child's number arrives in m_triangleIndex; a hit without
        // shape info, such as one on a lone sphere, gives -1.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return f;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl(const WorldDesc& d) : desc(d) {
    // Written as a negated comparison so that NaN fails it too. A step of zero, below zero or not
    // finite becomes 0.02 s, that is 50 steps per second.
    if (!(desc.fixedStep > 0.0f) || !std::isfinite(desc.fixedStep)) desc.fixedStep = 0.02f;
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(ToBt(desc.gravity));
    // Without this callback the ghost objects used for triggers would never be told of their
    // overlapping pairs, and CollectTriggerEvents would find their lists empty.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    // Static objects get their bounds refreshed when they are moved, not every step.
    world->setForceUpdateAllAabbs(false);
}

// Takes everything apart in order of dependence: vehicles let go first, then each object leaves
// the Bullet world while the world still exists, then the records with their shapes are freed, and
// the world goes last.
PhysicsWorld::Impl::~Impl() {
    for (VehicleLink* v : vehicles) v->Detach();
    vehicles.clear();
    for (auto& [id, c] : colliders)
        if (c->object) world->removeCollisionObject(c->object.get());
    for (auto& [id, b] : bodies)
        if (b->rigid && b->inWorld) world->removeRigidBody(b->rigid.get());
    colliders.clear();
    bodies.clear();
    world.reset();
}

// Bodies and colliders draw from this one counter, so a body's handle does not double as a
// collider's. Handle 0 stands for "none" in the lookups below.
std::uint32_t PhysicsWorld::Impl::NewId() {
    // Four billion handles outlast any session; stay on the last one rather than wrap to 0.
    std::uint32_t id = nextId;
    if (nextId < std::numeric_limits<std::uint32_t>::max()) ++nextId;
    return id;
}

void PhysicsWorld::Impl::AddBody(std::unique_ptr<Body> b) {
    const BodyId id = b->id;
    // The index holds a raw pointer next to the owning map. Moving the unique_ptr into the map
    // does not move the Body itself, so this pointer and the one stored in Bullet stay valid until
    // EraseBody.
    bodyById.Set(id, b.get());
    bodies.emplace(id, std::move(b));
}

void PhysicsWorld::Impl::EraseBody(BodyId id) {
    bodyById.Erase(id);
    bodies.erase(id);
}

// The returned reference stays good until EraseCollider, because the map owns the collider through
// a pointer and can grow without moving it.
PhysicsWorld::Impl::Collider& PhysicsWorld::Impl::AddCollider(std::unique_ptr<Collider> c) {
    Collider& ref = *c;
    colliderById.Set(ref.id, &ref);
    colliders.emplace(ref.id, std::move(c));
    return ref;
}

void PhysicsWorld::Impl::EraseCollider(ColliderId id) {
    colliderById.Erase(id);
    colliders.erase(id);
}

// Gives the pose of the object's origin. A btRigidBody stands at the centre of mass, so the offset
// is taken off in the body's own frame: with centreOfMass (0, -0.5, 0) and an unrotated body at
// (0, 1.5, 0) the origin is at (0, 2, 0). Static bodies have no btRigidBody and use the stored
// pose.
btTransform PhysicsWorld::Impl::ObjectTransform(const Body& b) const {
    if (b.rigid) return b.rigid->getWorldTransform() * Translation(-b.desc.centreOfMass);
    return btTransform(ToBt(b.rotation), ToBt(b.position));
}

// The inverse of the step in ObjectTransform: goes from the object's origin to where Bullet wants
// the body. The two must use the same offset, or a pose would drift each time it is read and
// written back.
btTransform PhysicsWorld::Impl::CentreTransform(const Body& b, const btTransform& origin) const {
    return origin * Translation(b.desc.centreOfMass);
}

// Builds the body's solid shape anew from its collider list, needed whenever a solid collider
// comes or goes or the centre of mass moves. The body leaves the world meanwhile, which drops the
// cached pairs that were made for the old children. Does nothing for static bodies, whose
// colliders stand alone.
void PhysicsWorld::Impl::RebuildCompound(Body& b) {
    if (!b.rigid) return;
    bool wasIn = b.inWorld;
    if (wasIn) RemoveRigidFromWorld(b);
    std::unique_ptr<btCompoundShape> fresh;
    b.children.clear();
    for (ColliderId cid : b.colliders) {
        Collider* c = FindCollider(cid);
        if (!c || c->desc.trigger) continue;
        if (!fresh) fresh = std::make_unique<btCompoundShape>(false);
        // The child's number in the compound equals its place in b.children, since both grow
        // together here. ColliderOf depends on that to turn a Bullet child index into a collider
        // id.
        c->childIndex = fresh->getNumChildShapes();
        // Children are placed relative to the centre of mass, as that is the compound's origin: a
        // collider centred at (0, 1, 0) with centreOfMass (0, 0.25, 0) goes to (0, 0.75, 0).
        fresh->addChildShape(Translation(c->desc.shape.centre - b.desc.centreOfMass), c->shape.get());
        b.children.push_back(cid);
    }
    // The body is pointed at its new shape before the next line frees the old compound. With no
    // solid collider left it falls back to the shared empty shape, because Bullet needs a shape on
    // every body.
    b.rigid->setCollisionShape(fresh ? static_cast<btCollisionShape*>(fresh.get()) : &emptyShape);
    b.compound = std::move(fresh);
    UpdateMassProps(b);
    if (wasIn) AddRigidToWorld(b);
}

// Brings Bullet's mass, inertia and kinematic flag in line with b.kind and b.desc. Bullet treats
// mass 0 as immovable, so a kinematic body gets that, while b.desc.mass keeps the real value for a
// later switch back to dynamic. Needs b.rigid to exist.
void PhysicsWorld::Impl::UpdateMassProps(Body& b) {
    btRigidBody& rb = *b.rigid;
    if (b.kind == BodyKind::Kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // The lower limit keeps the mass above 0, which Bullet would take for a static body. A
        // mass of 0 therefore becomes 0.001 kg, and NaN or infinity becomes 1 kg.
        float mass = std::isfinite(b.desc.mass) ? std::max(b.desc.mass, 1e-3f) : 1.0f;
        // Stand-alone inertia for a body without solid colliders, so that it can still turn: 10 kg
        // gives 1 on each axis. Once there is a compound, Bullet's estimate from the shape
        // replaces it.
        btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
        if (b.compound) b.compound->calculateLocalInertia(mass, inertia);
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(mass, inertia);
    }
    rb.updateInertiaTensor();
}

// Bullet reads group and mask only at this call, so a change of kind takes effect through removal
// and a new add. A second call for a body already in the world does nothing.
void PhysicsWorld::Impl::AddRigidToWorld(Body& b) {
    if (b.inWorld || !b.rigid) return;
    int group = GroupOf(b);
    world->addRigidBody(b.rigid.get(), group, MaskOf(group));
    b.inWorld = true;
    // Kinematic bodies stay awake because their motion comes from outside, where Bullet cannot
    // foresee it. The state is forced in both branches, since the plain setter refuses to leave
    // DISABLE_DEACTIVATION, which a formerly kinematic body still carries.
    if (b.kind == BodyKind::Kinematic || b.desc.neverSleep)
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    else
        b.rigid->forceActivationState(ACTIVE_TAG);
    b.rigid->activate(true);
}

void PhysicsWorld::Impl::RemoveRigidFromWorld(Body& b) {
    if (!b.inWorld || !b.rigid) return;
    world->removeRigidBody(b.rigid.get());
    b.inWorld = false;
}

// Moves the separate objects of a static body to a new origin. These objects are left out of the
// per-step bounds update, so without the explicit refresh the broadphase would go on finding them
// at the old place.
void PhysicsWorld::Impl::PlaceStaticColliders(Body& b, const btTransform& origin) {
    for (ColliderId cid : b.colliders) {
        Collider* c = FindCollider(cid);
        if (!c || !c->object) continue;
        c->object->setWorldTransform(origin * Translation(c->desc.shape.centre));
        c->object->setInterpolationWorldTransform(c->object->getWorldTransform());
        world->updateSingleAabb(c->object.get());
    }
}

// Ghost objects are not attached to the body in Bullet's eyes, so Step carries them along before
// simulating. Their overlaps are thus tested at the pose the body has when the step begins.
void PhysicsWorld::Impl::SyncTriggers() {
    for (Collider* c : movingTriggers)
        c->object->setWorldTransform(ObjectTransform(*c->owner) * Translation(c->desc.shape.centre));
}

// Both lists hold raw pointers that Step follows, so this has to run before EraseCollider frees
// the collider.
void PhysicsWorld::Impl::ForgetTrigger(const Collider* c) {
    triggers.erase(std::remove(triggers.begin(), triggers.end(), c), triggers.end());
    movingTriggers.erase(std::remove(movingTriggers.begin(), movingTriggers.end(), c), movingTriggers.end());
}

// Translates what Bullet reports, an object and a child number, into a collider id. An object
// tagged as a collider answers for itself; a body looks the number up among its compound children,
// and takes the first child if the number is out of range. The result is 0 when there is no
// object, no known tag or no child.
ColliderId PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return 0;
    if (object->getUserIndex() == TagCollider)
        return static_cast<const Collider*>(object->getUserPointer())->id;
    if (object->getUserIndex() == TagBody) {
        const Body* b = static_cast<const Body*>(object->getUserPointer());
        if (b->children.empty()) return 0;
        if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < b->children.size())
            return b->children[static_cast<std::size_t>(childIndex)];
        return b->children.front();
    }
    return 0;
}

// Finds which solid colliders each trigger overlaps after the step and compares that with the
// previous step's list to report Enter, Stay and Exit. Pairs are stored as (trigger, other), so
// the same pair has the same key in every step.
void PhysicsWorld::Impl::CollectTriggerEvents() {
    std::vector<Pair>& now = foundOverlaps;
    now.clear();
    btManifoldArray manifolds;
    for (Collider* c : triggers) {
        const ColliderId id = c->id;
        auto* ghost = static_cast<btPairCachingGhostObject*>(c->object.get());
        btBroadphasePairArray& pairs = ghost->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& p = pairs[i];
            // The ghost's own pair list only says that bounding boxes overlap. The contact points
            // hang on the matching pair in the world's cache, so that one is looked up; without an
            // algorithm there has been no exact test and nothing to report.
            btBroadphasePair* wp = world->getPairCache()->findPair(p.m_pProxy0, p.m_pProxy1);
            if (!wp || !wp->m_algorithm) continue;
            manifolds.resize(0);
            wp->m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) {
                btPersistentManifold* mf = manifolds[m];
                bool ghostIs0 = mf->getBody0() == ghost;
                const btCollisionObject* other = ghostIs0 ? mf->getBody1() : mf->getBody0();
                for (int k = 0; k < mf->getNumContacts(); ++k) {
                    const btManifoldPoint& pt = mf->getContactPoint(k);
                    // A positive distance means the shapes are near but still apart, which does
                    // not count as being inside.
                    if (pt.getDistance() > 0.0f) continue;
                    ColliderId oc = ColliderOf(other, ghostIs0 ? pt.m_index1 : pt.m_index0);
                    Collider* o = FindCollider(oc);
                    // Triggers do not report each other, nor the colliders of the body they belong
                    // to.
                    if (!o || o->desc.trigger || o->body == c->body) continue;
                    now.push_back({id, oc});
                    break;
                }
            }
        }
    }
    // Sorting is what the merge below relies on, and duplicates must go: a trigger touching one
    // collider in several manifolds would otherwise enter it more than once.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // Walk both sorted lists together: new pairs enter, kept pairs stay, lost pairs exit.
    auto a = overlaps.begin();
    auto n = now.begin();
    // With the old list (3,5), (3,7) and the new list (3,7), (4,5), this emits Exit for (3,5),
    // Stay for (3,7) and Enter for (4,5). A list that has run out counts as larger than anything
    // left in the other.
    while (a != overlaps.end() || n != now.end()) {
        if (n == now.end() || (a != overlaps.end() && *a < *n)) {
            triggerEvents.push_back({TriggerPhase::Exit, a->first, a->second});
            ++a;
        } else if (a == overlaps.end() || *n < *a) {
            triggerEvents.push_back({TriggerPhase::Enter, n->first, n->second});
            ++n;
        } else {
            triggerEvents.push_back({TriggerPhase::Stay, n->first, n->second});
            ++a;
            ++n;
        }
    }
    // The new list becomes the reference for the next step, and the old storage is kept in
    // foundOverlaps for reuse.
    overlaps.swap(now);
}

// Reports a contact once, when two solid colliders begin to touch. It gathers one touch per pair,
// picks the pairs missing from the sorted list `touching`, turns those into events and then
// replaces that list.
void PhysicsWorld::Impl::CollectContactEvents() {
    // Every touching point of two solid colliders, in the dispatcher's manifold order.
    std::vector<Touch>& found = foundTouches;
    found.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        // Triggers are made without contact response and are handled in CollectTriggerEvents
        // instead.
        if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
        for (int k = 0; k < mf->getNumContacts(); ++k) {
            const btManifoldPoint& pt = mf->getContactPoint(k);
            // A gap of up to 1 mm still counts as touching, so a resting body whose distance
            // wavers around zero does not seem to land again and again.
            if (pt.getDistance() > 0.001f) continue;
            ColliderId a = ColliderOf(o0, pt.m_index0);
            ColliderId b = ColliderOf(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            // The smaller id comes first in the key, so (9, 4) and (4, 9) are one pair whichever
            // way round Bullet stores the bodies.
            const auto key = std::minmax(a, b);
            // A point of the same pair as the one just before it can never be its pair's first,
            // which is all that is kept below; leaving it out keeps the sort short (a resting
            // box has four).
            if (!found.empty() && found.back().key == Pair{key.first, key.second}) continue;
            found.push_back({{key.first, key.second}, static_cast<std::uint32_t>(found.size()), mf, k});
        }
    }
    // The first point of each pair stands for it; pairs that were not touching after the last
    // step are reported, in the order of those first points.
    auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key || (x.key == y.key && x.order < y.order); };
    // The key groups a pair's points and `order` puts the earliest first. std::unique keeps the
    // first of each group, so it must run after this sort.
    std::sort(found.begin(), found.end(), byKey);
    found.erase(std::unique(found.begin(), found.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                found.end());
    // From here on `found` has two parts: the first `pairs` entries are all current pairs in key
    // order, and copies of the newly touching ones are appended behind them.
    const std::size_t pairs = found.size();
    auto last = touching.begin();
    for (std::size_t i = 0; i < pairs; ++i) {
        while (last != touching.end() && *last < found[i].key) ++last;
        if (last == touching.end() || *last != found[i].key) {
            const Touch fresh = found[i];
            found.push_back(fresh);
        }
    }
    // Only the appended part returns to discovery order. The front part has to stay sorted by key,
    // as it becomes `touching` and is walked that way in the next step.
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(pairs), found.end(),
              [](const Touch& x, const Touch& y) { return x.order < y.order; });
    for (std::size_t i = pairs; i < found.size(); ++i) {
        const btPersistentManifold* mf = found[i].mf;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const btManifoldPoint& pt = mf->getContactPoint(found[i].point);
        ContactEvent e;
        e.a = ColliderOf(o0, pt.m_index0);
        e.b = ColliderOf(o1, pt.m_index1);
        e.point = FromBt(pt.getPositionWorldOnB());
        // The normal points from collider b towards collider a. For a box a falling at 5 m/s onto
        // the floor b, it is (0, 1, 0) and relativeVelocity is (0, -5, 0).
        e.normal = FromBt(pt.m_normalWorldOnB);
        // The solver has already stopped the bodies; report how fast they were closing.
        auto before = [](const btCollisionObject* o) {
            if (o->getUserIndex() != TagBody) return btVector3(0, 0, 0);
            return static_cast<const Body*>(o->getUserPointer())->preStepVelocity;
        };
        e.relativeVelocity = FromBt(before(o0) - before(o1));
        // The impulse is summed over every touching point of this manifold, as a box landing flat
        // spreads its blow over several corners.
        for (int j = 0; j < mf->getNumContacts(); ++j)
            if (mf->getContactPoint(j).getDistance() <= 0.001f) e.impulse += mf->getContactPoint(j).getAppliedImpulse();
        if (!std::isfinite(e.impulse) || e.impulse < 0.0f) e.impulse = 0.0f;
        contactEvents.push_back(e);
    }
    touching.clear();
    for (std::size_t i = 0; i < pairs; ++i) touching.push_back(found[i].key);
}

// Drops the remembered pairs of a collider about to disappear, so no Exit event follows for them.
// Removing entries keeps both lists sorted, which the comparisons in the next step need.
void PhysicsWorld::Impl::ForgetCollider(ColliderId id) {
    auto drop = [id](std::vector<Pair>& s) {
        s.erase(std::remove_if(s.begin(), s.end(), [id](const Pair& p) { return p.first == id || p.second == id; }), s.end());
    };
    drop(overlaps);
    drop(touching);
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(const WorldDesc& desc) : impl_(std::make_unique<Impl>(desc)) {}
PhysicsWorld::~PhysicsWorld() = default;

float PhysicsWorld::FixedStep() const { return impl_->desc.fixedStep; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    if (!Finite(gravity)) return;
    impl_->desc.gravity = gravity;
    impl_->world->setGravity(ToBt(gravity));
    // Bullet keeps gravity per body as well. Dynamic bodies are updated and woken, or a sleeping
    // one would hang still under the new gravity; kinematic ones receive the current value in
    // SetKinematic.
    for (auto& [id, b] : impl_->bodies)
        if (b->rigid && b->kind == BodyKind::Dynamic) {
            b->rigid->setGravity(ToBt(gravity));
            b->rigid->activate(true);
        }
}

// Advances the world by exactly one fixed step. Events of the previous step are cleared first, and
// velocities are recorded before the solver changes them, since CollectContactEvents reports
// closing speeds from that record.
void PhysicsWorld::Step() {
    Impl& m = *impl_;
    m.triggerEvents.clear();
    m.contactEvents.clear();
    m.SyncTriggers();
    for (Impl::Body* b : m.rigidBodies) b->preStepVelocity = b->rigid->getLinearVelocity();
    // With 0 substeps Bullet simulates the given time in one piece, without interpolating or
    // carrying over a remainder, so one call is one step.
    m.world->stepSimulation(m.desc.fixedStep, 0);
    m.CollectTriggerEvents();
    m.CollectContactEvents();
    ++m.steps;
}

std::uint64_t PhysicsWorld::StepCount() const { return impl_->steps; }

// A static body is just a stored pose here and gets its Bullet objects when colliders are added.
// Other kinds get a btRigidBody with the empty shape at once, so they can move before they have
// any collider.
BodyId PhysicsWorld::CreateBody(const BodyDesc& d) {
    Impl& m = *impl_;
    auto b = std::make_unique<Impl::Body>();
    b->id = m.NewId();
    b->desc = d;
    if (!Finite(b->desc.centreOfMass)) b->desc.centreOfMass = glm::vec3(0.0f);
    b->kind = d.kind;
    b->position = Finite(d.position) ? d.position : glm::vec3(0.0f);
    b->rotation = SafeRotation(d.rotation);
    if (b->kind != BodyKind::Static) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m.emptyShape);
        info.m_friction = d.friction;
        info.m_restitution = d.restitution;
        info.m_linearDamping = std::clamp(d.linearDamping, 0.0f, 1.0f);
        info.m_angularDamping = std::clamp(d.angularDamping, 0.0f, 1.0f);
        b->rigid = std::make_unique<btRigidBody>(info);
        b->rigid->setUserIndex(TagBody);
        b->rigid->setUserPointer(b.get());
        btTransform origin(ToBt(b->rotation), ToBt(b->position));
        b->rigid->setWorldTransform(m.CentreTransform(*b, origin));
        b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
        // Mass and flags are set before the body is added, because Bullet hands the world's
        // gravity only to bodies that are neither static nor kinematic at that moment.
        m.UpdateMassProps(*b);
        m.AddRigidToWorld(*b);
        m.rigidBodies.push_back(b.get());
    }
    BodyId id = b->id;
    m.AddBody(std::move(b));
    return id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *impl_;
    Impl::Body* b = m.FindBody(id);
    if (!b) return;
    // Vehicles refer to their chassis body, so they are detached while it still exists.
    for (auto it = m.vehicles.begin(); it != m.vehicles.end();) {
        if ((*it)->Chassis() == id) {
            (*it)->Detach();
            it = m.vehicles.erase(it);
        } else {
            ++it;
        }
    }
    for (ColliderId cid : b->colliders) {
        Impl::Collider* c = m.FindCollider(cid);
        if (!c) continue;
        if (c->object) m.world->removeCollisionObject(c->object.get());
        m.ForgetCollider(cid);
        m.ForgetTrigger(c);
        m.EraseCollider(cid);
    }
    m.RemoveRigidFromWorld(*b);
    m.rigidBodies.erase(std::remove(m.rigidBodies.begin(), m.rigidBodies.end(), b), m.rigidBodies.end());
    m.EraseBody(id);
}

bool PhysicsWorld::HasBody(BodyId id) const { return impl_->FindBody(id) != nullptr; }

// Returns 0 and changes nothing if the body is unknown or the shape is unusable. Otherwise the
// collider takes one of three forms: a ghost object for a trigger, a static object on a body
// without btRigidBody, or a child of the moving body's compound.
ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDesc& d) {
    Impl& m = *impl_;
    Impl::Body* b = m.FindBody(body);
    if (!b || !Finite(d.shape.centre)) return 0;
    if (d.shape.kind == ShapeKind::Plane && (b->kind != BodyKind::Static || d.trigger)) return 0;
    auto shape = MakeShape(d.shape);
    if (!shape) return 0;
    auto c = std::make_unique<Impl::Collider>();
    c->id = m.NewId();
    c->body = body;
    c->owner = b;
    c->desc = d;
    c->shape = std::move(shape);
    ColliderId id = c->id;
    Impl::Collider& ref = m.AddCollider(std::move(c));
    b->colliders.push_back(id);

    if (d.trigger) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setCollisionShape(ref.shape.get());
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ghost->forceActivationState(DISABLE_DEACTIVATION);
        ghost->setUserIndex(TagCollider);
        ghost->setUserPointer(&ref);
        ghost->setWorldTransform(m.ObjectTransform(*b) * Translation(d.shape.centre));
        // A trigger sits inside or around its own body, and testing the two against each other
        // would be wasted work in each step.
        if (b->rigid) ghost->setIgnoreCollisionCheck(b->rigid.get(), true);
        int group = b->rigid ? GroupMovingTrigger : GroupTrigger;
        ref.object = std::move(ghost);
        m.world->addCollisionObject(ref.object.get(), group, MaskOf(group));
        m.triggers.push_back(&ref);
        if (b->rigid) m.movingTriggers.push_back(&ref);
    } else if (!b->rigid) {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(ref.shape.get());
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        obj->setFriction(b->desc.friction);
        obj->setRestitution(b->desc.restitution);
        obj->setUserIndex(TagCollider);
        obj->setUserPointer(&ref);
        obj->setWorldTransform(m.ObjectTransform(*b) * Translation(d.shape.centre));
        ref.object = std::move(obj);
        m.world->addCollisionObject(ref.object.get(), GroupStatic, MaskOf(GroupStatic));
        // Asleep, a static object keeps its bounding box until it is moved (SetPose refreshes
        // it), instead of having it recomputed every step. Moving bodies still meet it: only a
        // pair of two sleeping objects is skipped.
        ref.object->forceActivationState(ISLAND_SLEEPING);
    } else {
        m.RebuildCompound(*b);
    }
    return id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    Impl& m = *impl_;
    Impl::Collider* c = m.FindCollider(id);
    if (!c) return;
    Impl::Body* b = m.FindBody(c->body);
    if (c->object) m.world->removeCollisionObject(c->object.get());
    // A collider without an object of its own lives in the body's compound, so the compound has to
    // be rebuilt without it.
    bool child = !c->object;
    // The id must leave the list before the rebuild, which would otherwise take the collider in
    // again.
    if (b) b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), id), b->colliders.end());
    m.ForgetCollider(id);
    // Rebuild the compound before the shape goes, so no child points at a freed shape.
    if (b && child) m.RebuildCompound(*b);
    m.ForgetTrigger(c);
    m.EraseCollider(id);
}

bool PhysicsWorld::HasCollider(ColliderId id) const { return impl_->FindCollider(id) != nullptr; }

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    auto* c = impl_->FindCollider(id);
    return c ? c->body : 0;
}

std::uint64_t PhysicsWorld::ColliderUser(ColliderId id) const {
    auto* c = impl_->FindCollider(id);
    return c ? c->desc.user : 0;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    auto* c = impl_->FindCollider(id);
    return c && c->desc.trigger;
}

BodyKind PhysicsWorld::Kind(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b ? b->kind : BodyKind::Static;
}

std::uint64_t PhysicsWorld::BodyUser(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b ? b->desc.user : 0;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& m = *impl_;
    Impl::Body* b = m.FindBody(id);
    if (!b || !b->rigid) return;
    BodyKind want = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (b->kind == want) return;
    // Bullet keeps a body's kind in its broadphase group and flags: take it out, change it,
    // put it back and wake it, so it falls at once.
    m.RemoveRigidFromWorld(*b);
    b->kind = want;
    m.UpdateMassProps(*b);
    if (!kinematic) {
        // SetGravity passes over kinematic bodies, so gravity may have changed meanwhile; the
        // current value is set now that the body has a mass again.
        b->rigid->setGravity(ToBt(m.desc.gravity));
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Bullet derives a kinematic body's velocity from the difference between this transform and
    // the world transform. Making them equal lets the new kind start at rest.
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
    m.AddRigidToWorld(*b);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Impl& m = *impl_;
    Impl::Body* b = m.FindBody(id);
    if (!b || !std::isfinite(mass)) return;
    // The value is stored for kinematic bodies too and takes effect when they become dynamic.
    b->desc.mass = std::max(mass, 1e-3f);
    if (b->rigid) {
        m.UpdateMassProps(*b);
        b->rigid->activate(true);
    }
}

void PhysicsWorld::SetCentreOfMass(BodyId id, glm::vec3 centre) {
    Impl& m = *impl_;
    Impl::Body* b = m.FindBody(id);
    if (!b || !Finite(centre) || b->desc.centreOfMass == centre) return;
    // The origin is read while the old offset still applies. Read after the change, it would be
    // wrong by the difference of the two centres, and the object would jump.
    btTransform origin = m.ObjectTransform(*b);
    b->desc.centreOfMass = centre;
    if (!b->rigid) return;
    b->rigid->setWorldTransform(m.CentreTransform(*b, origin));
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
    m.RebuildCompound(*b);
}

glm::vec3 PhysicsWorld::CentreOfMass(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b ? b->desc.centreOfMass : glm::vec3(0.0f);
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    auto* b = impl_->FindBody(id);
    if (!b || !std::isfinite(linear) || !std::isfinite(angular)) return;
    b->desc.linearDamping = std::clamp(linear, 0.0f, 1.0f);
    b->desc.angularDamping = std::clamp(angular, 0.0f, 1.0f);
    if (b->rigid) b->rigid->setDamping(b->desc.linearDamping, b->desc.angularDamping);
}

float PhysicsWorld::Mass(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b ? b->desc.mass : 0.0f;
}

// Places the object's origin. A dynamic body, or any moving body with `teleport` set, arrives at
// rest and loses forces added for the next step. A kinematic body without `teleport` keeps its
// previous interpolation transform, so Bullet sees a motion: 0.1 m in a 0.02 s step pushes others
// at 5 m/s.
void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation, bool teleport) {
    Impl& m = *impl_;
    Impl::Body* b = m.FindBody(id);
    if (!b || !Finite(position)) return;
    rotation = SafeRotation(rotation);
    btTransform origin(ToBt(rotation), ToBt(position));
    if (!b->rigid) {
        b->position = position;
        b->rotation = rotation;
        m.PlaceStaticColliders(*b, origin);   // the pose just stored, as ObjectTransform(*b) gives it
        return;
    }
    btRigidBody& rb = *b->rigid;
    rb.setWorldTransform(m.CentreTransform(*b, origin));
    if (teleport || b->kind == BodyKind::Dynamic) {
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        rb.clearForces();
    }
    rb.activate(true);
    if (b->inWorld) m.world->updateSingleAabb(&rb);
    // In a moving body only triggers have an object of their own. They follow at once, so that a
    // ray cast before the next step meets them at the new place.
    for (ColliderId cid : b->colliders) {
        Impl::Collider* c = m.FindCollider(cid);
        if (c && c->object) {
            c->object->setWorldTransform(origin * Translation(c->desc.shape.centre));
            m.world->updateSingleAabb(c->object.get());
        }
    }
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    auto* b = impl_->FindBody(id);
    if (!b) return glm::vec3(0.0f);
    return FromBt(impl_->ObjectTransform(*b).getOrigin());
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    auto* b = impl_->FindBody(id);
    if (!b) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return FromBt(impl_->ObjectTransform(*b).getRotation());
}

// Gives pose and velocity with one lookup and one transform computation. An unknown id returns the
// default state, and a static body leaves the velocity at its default.
PhysicsWorld::BodyState PhysicsWorld::State(BodyId id) const {
    BodyState state;
    auto* b = impl_->FindBody(id);
    if (!b) return state;
    const btTransform pose = impl_->ObjectTransform(*b);
    state.position = FromBt(pose.getOrigin());
    state.rotation = FromBt(pose.getRotation());
    if (b->rigid) state.velocity = FromBt(b->rigid->getLinearVelocity());
    return state;
}

glm::vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b && b->rigid ? FromBt(b->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b && b->rigid ? FromBt(b->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 v) {
    auto* b = impl_->FindBody(id);
    // Only dynamic bodies take a velocity from outside; for other kinds, unknown ids and
    // non-finite values the call has no effect. The same rule holds for the three setters that
    // follow.
    if (!b || !b->rigid || b->kind != BodyKind::Dynamic || !Finite(v)) return;
    b->rigid->setLinearVelocity(ToBt(v));
    b->rigid->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 v) {
    auto* b = impl_->FindBody(id);
    if (!b || !b->rigid || b->kind != BodyKind::Dynamic || !Finite(v)) return;
    b->rigid->setAngularVelocity(ToBt(v));
    b->rigid->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 f) {
    auto* b = impl_->FindBody(id);
    if (!b || !b->rigid || b->kind != BodyKind::Dynamic || !Finite(f)) return;
    // Acts at the centre of mass, so it causes no spin, and lasts for one step: 10 N on 2 kg over
    // 0.02 s adds 0.1 m/s.
    b->rigid->applyCentralForce(ToBt(f));
    b->rigid->activate(true);
}

void PhysicsWorld::AddImpulse(BodyId id, glm::vec3 i) {
    auto* b = impl_->FindBody(id);
    if (!b || !b->rigid || b->kind != BodyKind::Dynamic || !Finite(i)) return;
    // Changes the velocity at once and regardless of the step length: 10 N s on 2 kg adds 5 m/s.
    b->rigid->applyCentralImpulse(ToBt(i));
    b->rigid->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    auto* b = impl_->FindBody(id);
    return b && b->rigid && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

// Both lists are refilled by Step, so a caller that needs events for longer has to copy them.
const std::vector<TriggerEvent>& PhysicsWorld::TriggerEvents() const { return impl_->triggerEvents; }
const std::vector<ContactEvent>& PhysicsWorld::ContactEvents() const { return impl_->contactEvents; }

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            bool hitTriggers, BodyId ignore) const {
    const Impl& m = *impl_;
    float len = glm::length(direction);
    // The negated comparisons also turn away NaN. An infinite maxDistance passes and is cut to
    // 1.0e6 on the next line, which keeps the end point finite.
    if (!Finite(origin) || !Finite(direction) || !(len > 1e-8f) || !(maxDistance > 0.0f)) return std::nullopt;
    maxDistance = std::min(maxDistance, 1.0e6f);
    glm::vec3 dir = direction / len;
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    const btCollisionObject* skip = nullptr;
    if (Impl::Body* b = m.FindBody(ignore)) skip = b->rigid.get();
    NearestRay cb(from, to, skip);
    // The ray poses as a dynamic body, a group that every row of MaskOf accepts, so the mask on
    // the next line alone decides what it can hit.
    cb.m_collisionFilterGroup = GroupDynamic;
    cb.m_collisionFilterMask = hitTriggers ? MaskAll : (MaskAll & ~(GroupTrigger | GroupMovingTrigger));
    m.world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RayHit hit;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 20 m ray is 5 m, whatever length the
    // given direction had.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = m.ColliderOf(cb.m_collisionObject, cb.childIndex);
    if (const Impl::Collider* c = m.FindCollider(hit.collider)) hit.body = c->body;
    else if (cb.m_collisionObject->getUserIndex() == TagBody)
        hit.body = static_cast<const Impl::Body*>(cb.m_collisionObject->getUserPointer())->id;
    return hit;
}

std::size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::ColliderCount() const { return impl_->colliders.size(); }

} // namespace dt
