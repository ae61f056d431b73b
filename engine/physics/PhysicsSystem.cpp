/*
 * Keeps a PhysicsWorld matched to the registered rigidbodies and colliders and brings its results
 * back to the scene. Registering only lists a component; its world handle is made later, in Sync,
 * so a registered component can still have id 0. Sync finds edits by comparing fields with the
 * applied and last copies stored in the components, and WriteBack refreshes those copies so that
 * its own writes do not look like edits. colliders_ and queued_ run in parallel, and systemSlot_
 * is a collider's index in both. Deliver runs last, on finished poses, and looks ids up again
 * because callbacks can remove objects.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace dt {
namespace {

WorldDesc MakeWorldDesc() {
    // Read once, when the service is built. A fixed delta of zero or less becomes 0.02 s, which is
    // 50 steps per second.
    WorldDesc d;
    d.fixedStep = Time::FixedDeltaTime() > 0.0f ? Time::FixedDeltaTime() : 0.02f;
    return d;
}

// The collider's offset from its body's origin, in the body's frame (the body frame carries
// position and rotation only; scale is already in the shape).
Vector3 OffsetInBody(const Transform& body, const Transform& collider, const Vector3& centre) {
    // The centre goes to world space, then the body's position and rotation are taken off. With an
    // unrotated body at (10, 0, 0) and a centre at world (12, 1, 0), the offset is (2, 1, 0).
    Vector3 world = collider.TransformPoint(centre);
    return glm::inverse(body.Rotation()) * (world - body.Position());
}

// The same bits (a -0 where +0 was is a change).
template <class V>
bool SameBits(const V& a, const V& b) {
    // Unlike ==, this also finds a NaN equal to the same NaN. V must have no padding, whose bytes
    // would be compared too.
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

} // namespace

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), world_(MakeWorldDesc()) {
    // The callback holds this object's address, so the destructor has to remove the hook.
    hook_ = engine_.AddHook(HookPoint::FixedStep, [this] { Step(); });
}

// Components may outlive the service, so each is left as unregistered with zero handles; a
// Rigidbody destroyed later sees the flag and does not call back. The bodies need no separate
// removal, since world_ is destroyed with this object.
PhysicsSystem::~PhysicsSystem() {
    engine_.RemoveHook(hook_);
    for (Collider* c : colliders_) {
        c->GetTransform().RemoveWatcher(&c->moveWatch_);
        c->system_ = nullptr;
        c->registered_ = false;
        c->id_ = c->body_ = c->ownStatic_ = 0;
    }
    for (Rigidbody* rb : rigidbodies_) {
        rb->registered_ = false;
        rb->body_ = 0;
    }
}

// Only lists the collider; dirty_ makes the next sync find its owner and build its shape. A second
// call does nothing.
void PhysicsSystem::Register(Collider* c) {
    if (c->registered_) return;
    c->registered_ = true;
    c->system_ = this;
    // Taken before the push, so it is the index the new entry gets: 3 when three colliders are
    // already listed.
    c->systemSlot_ = colliders_.size();
    c->moveWatch_.collider = c;
    c->GetTransform().AddWatcher(&c->moveWatch_);
    colliders_.push_back(c);
    queued_.push_back(1);
    anyQueued_ = true;
    dirty_ = true;
}

void PhysicsSystem::Unregister(Collider* c) {
    Unregister(c, true);
}

void PhysicsSystem::Unregister(Collider* c, bool transformAlive) {
    if (!c->registered_) return;
    DropCollider(*c);
    if (transformAlive) c->GetTransform().RemoveWatcher(&c->moveWatch_);
    c->owner_ = nullptr;
    c->registered_ = false;
    c->system_ = nullptr;
    const std::size_t slot = c->systemSlot_;
    // Erasing in place keeps registration order, which Sync follows. Both vectors must lose the
    // same index, or flags would belong to the wrong colliders. Removing slot 1 of four moves
    // slots 2 and 3 down to 1 and 2, hence the renumbering.
    colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(slot));
    queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(slot));
    for (std::size_t i = slot; i < colliders_.size(); ++i) colliders_[i]->systemSlot_ = i;
}

// The collider must be registered, because its slot is used unchecked.
void PhysicsSystem::Queue(Collider& c) {
    queued_[c.systemSlot_] = 1;
    anyQueued_ = true;
}

void PhysicsSystem::Register(Rigidbody* rb) {
    if (rb->registered_) return;
    rb->registered_ = true;
    rigidbodies_.push_back(rb);
    // Colliders on this object or below it may now belong to this body instead of a farther one or
    // none.
    dirty_ = true;
}

void PhysicsSystem::Unregister(Rigidbody* rb) {
    if (!rb->registered_) return;
    // Sync passes over bodies with this flag clear, so the colliders cannot be given back to this
    // one while its component still exists.
    rb->registered_ = false;
    rigidbodies_.erase(std::remove(rigidbodies_.begin(), rigidbodies_.end(), rb), rigidbodies_.end());
    // Its colliders go with its body; they find a new home (or become static) at the next sync.
    for (Collider* c : colliders_)
        if (c->owner_ == rb) {
            // Done before the body is destroyed, so that no collider or byCollider_ entry keeps a
            // handle that went with it.
            DropCollider(*c);
            c->owner_ = nullptr;
        }
    if (rb->body_) {
        world_.DestroyBody(rb->body_);
        byBody_.Erase(rb->body_);
        rb->body_ = 0;
    }
    dirty_ = true;
}

void PhysicsSystem::AddListener(PhysicsStepListener* l) {
    for (const Listener& e : listeners_)
        if (e.listener == l) return;
    // A cross-cast to the component side of the same object, null when the listener is not a
    // Component. A listener added during a step is first called in the next one.
    listeners_.push_back({l, dynamic_cast<Component*>(l)});
}

void PhysicsSystem::RemoveListener(PhysicsStepListener* l) {
    const std::size_t before = listeners_.size();
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [l](const Listener& e) { return e.listener == l; }),
                     listeners_.end());
    // Counted only on a real removal, since a changed count makes Step search the list before each
    // remaining call. Additions are left out because they cannot make an entry of the running step
    // stale.
    if (listeners_.size() != before) ++listenerEdits_;
}

// Takes the collider out of the world but leaves it registered, ready to be built again. With the
// ids already 0, nothing is removed twice.
void PhysicsSystem::DropCollider(Collider& c) {
    if (c.id_) {
        world_.RemoveCollider(c.id_);
        byCollider_.Erase(c.id_);
        c.id_ = 0;
    }
    // Set only when the collider has a static body to itself; a Rigidbody's body is shared and
    // must stay.
    if (c.ownStatic_) {
        world_.DestroyBody(c.ownStatic_);
        c.ownStatic_ = 0;
    }
    c.body_ = 0;
    // Zero would not do as the reset value, because it is the size key of a PlaneCollider.
    c.appliedSize_ = Vector4(-1.0f);   // forces a rebuild when it is synced again
}

// Makes the body at the first sync; after that it sends only the fields that differ from their
// applied copies, so plain assignments to the public fields take effect at the next sync.
void PhysicsSystem::SyncRigidbody(Rigidbody& rb) {
    Transform& t = rb.GetTransform();
    if (!rb.body_) {
        BodyDesc d;
        d.kind = rb.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        d.position = t.Position();
        d.rotation = t.Rotation();
        d.mass = rb.mass;
        d.centreOfMass = rb.centerOfMass;
        d.linearDamping = rb.drag;
        d.angularDamping = rb.angularDrag;
        rb.body_ = world_.CreateBody(d);
        byBody_.Set(rb.body_, &rb);
        dirty_ = true;   // its colliders join the new body at this sync
        rb.appliedMass_ = rb.mass;
        rb.appliedKinematic_ = rb.isKinematic;
        rb.appliedDrag_ = rb.drag;
        rb.appliedAngularDrag_ = rb.angularDrag;
        rb.appliedCentre_ = rb.centerOfMass;
        rb.lastPosition_ = d.position;
        rb.lastRotation_ = d.rotation;
        rb.syncedVersion_ = t.Version();
        // BodyDesc has no velocity, so a starting one is sent separately.
        if (rb.velocity != Vector3(0.0f)) world_.SetLinearVelocity(rb.body_, rb.velocity);
        rb.lastVelocity_ = rb.velocity;
        return;
    }
    if (rb.mass != rb.appliedMass_) {
        world_.SetMass(rb.body_, rb.mass);
        rb.appliedMass_ = rb.mass;
    }
    if (rb.isKinematic != rb.appliedKinematic_) {
        world_.SetKinematic(rb.body_, rb.isKinematic);
        rb.appliedKinematic_ = rb.isKinematic;
    }
    if (rb.drag != rb.appliedDrag_ || rb.angularDrag != rb.appliedAngularDrag_) {
        world_.SetDamping(rb.body_, rb.drag, rb.angularDrag);
        rb.appliedDrag_ = rb.drag;
        rb.appliedAngularDrag_ = rb.angularDrag;
    }
    if (rb.centerOfMass != rb.appliedCentre_) {
        world_.SetCentreOfMass(rb.body_, rb.centerOfMass);
        rb.appliedCentre_ = rb.centerOfMass;
    }
    // WriteBack stores the simulated velocity in both fields, so a difference means the field was
    // assigned since. If both hold (0, 0, 5) and game code sets (0, 0, 8), the 8 is sent here.
    if (rb.velocity != rb.lastVelocity_) {
        world_.SetLinearVelocity(rb.body_, rb.velocity);
        rb.lastVelocity_ = rb.velocity;
    }
    if (t.Version() == rb.syncedVersion_) return;   // not moved since the last read
    Vector3 p = t.Position();
    Quaternion q = t.Rotation();
    rb.syncedVersion_ = t.Version();
    // A new version does not prove a new pose: a transform moved away and back has the old one,
    // and teleporting the body would zero its velocity for nothing.
    if (p != rb.lastPosition_ || q != rb.lastRotation_) {
        // Moved from outside the simulation: a dynamic body is placed at rest, a kinematic
        // one sweeps there so it pushes what it meets.
        world_.SetPose(rb.body_, p, q, !rb.isKinematic);
        rb.lastPosition_ = p;
        rb.lastRotation_ = q;
    }
}

// Ends in one of three ways: nothing to do, a rebuild, or a new pose for the collider's own static
// body. The first test leaves out scale, so it relies on a scale change moving the transform's
// version.
void PhysicsSystem::SyncCollider(Collider& c) {
    Transform& t = c.GetTransform();
    const Vector4 size = c.SizeKey();
    // Unmoved, with the same fields and body: nothing to do.
    if (t.Version() == c.syncedVersion_ && size == c.appliedSize_ && c.center == c.appliedCenter_ &&
        c.isTrigger == c.appliedTrigger_ && !(c.owner_ && c.owner_->body_ != c.body_))
        return;
    const Vector3 scale = t.LossyScale();
    const bool changed = size != c.appliedSize_ || c.center != c.appliedCenter_ || scale != c.appliedScale_ ||
                         c.isTrigger != c.appliedTrigger_ || (c.owner_ && c.owner_->body_ != c.body_);
    // The world has no call that alters a collider, so any such change removes it and adds another
    // with a new id. Overlaps of the old id get no exit report.
    if (changed) {
        DropCollider(c);
        // Stored after DropCollider, which resets appliedSize_, and before the build. A collider
        // without an owner that the world refuses is therefore not tried and logged again with the
        // same values.
        c.appliedSize_ = size;
        c.appliedCenter_ = c.center;
        c.appliedScale_ = scale;
        c.appliedTrigger_ = c.isTrigger;
        ShapeDesc shape = c.LocalShape(scale);
        ColliderDesc desc;
        desc.trigger = c.isTrigger;
        if (c.owner_ && c.owner_->body_) {
            desc.shape = shape;
            // LocalShape's centre is relative to the collider's own object, but the body may sit
            // on an ancestor, so the centre is replaced.
            desc.shape.centre = OffsetInBody(c.owner_->GetTransform(), t, c.center);
            c.body_ = c.owner_->body_;
        } else {
            BodyDesc bd;
            bd.kind = BodyKind::Static;
            bd.position = t.Position();
            bd.rotation = t.Rotation();
            c.ownStatic_ = world_.CreateBody(bd);
            c.body_ = c.ownStatic_;
            c.lastPosition_ = bd.position;
            c.lastRotation_ = bd.rotation;
            desc.shape = shape;
            // The static body already has the collider's position and rotation, so only scale is
            // left to apply: centre (0, 1, 0) at scale (2, 3, 2) gives (0, 3, 0).
            desc.shape.centre = c.center * scale;
        }
        c.id_ = world_.AddCollider(c.body_, desc);
        if (!c.id_) {
            Log::Error(fmt::format("{}.OnEnable on '{}': this collider cannot be built (size must be positive{})",
                                   c.TypeName(), c.Path(),
                                   shape.kind == ShapeKind::Plane ? "; a plane cannot be a trigger or move with a Rigidbody" : ""));
            // Without this the body made above would stay in the world with no collider and no
            // handle left to destroy it by.
            if (c.ownStatic_) world_.DestroyBody(c.ownStatic_);
            c.ownStatic_ = 0;
            c.body_ = 0;
            return;
        }
        byCollider_.Set(c.id_, &c);
        c.syncedVersion_ = t.Version();
        return;
    }
    c.syncedVersion_ = t.Version();
    if (c.ownStatic_) {
        Vector3 p = t.Position();
        Quaternion q = t.Rotation();
        if (p != c.lastPosition_ || q != c.lastRotation_) {
            world_.SetPose(c.ownStatic_, p, q, true);
            c.lastPosition_ = p;
            c.lastRotation_ = q;
        }
    }
}

void PhysicsSystem::Sync() {
    // Bodies come first: making one sets dirty_, which is tested next, and colliders need their
    // owner's body handle.
    for (Rigidbody* rb : rigidbodies_) SyncRigidbody(*rb);
    if (dirty_) {
        std::fill(queued_.begin(), queued_.end(), std::uint8_t{1});
        anyQueued_ = true;
        dirty_ = false;
        // Each collider belongs to the nearest registered body on its object or above it.
        auto nearest = [](const Collider& c) -> Rigidbody* {
            for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
                for (Rigidbody* rb : t->Object().GetComponents<Rigidbody>())
                    if (rb->registered_) return rb;
            return nullptr;
        };
        for (Collider* c : colliders_) {
            Rigidbody* owner = nearest(*c);
            if (owner != c->owner_) {
                // Leaves the old body now; the reset size then makes SyncCollider build it on the
                // new owner, or on a static body when there is none.
                DropCollider(*c);
                c->owner_ = owner;
            }
        }
    }
    if (!anyQueued_) return;
    anyQueued_ = false;
    // In registration order, as a full pass would visit them: new shapes get their ids in it.
    // memchr skips the long runs of unqueued (static) colliders many bytes at a time.
    const std::uint8_t* const flags = queued_.data();
    // The count and the pointer above hold only while no collider is registered or removed inside
    // the loop.
    const std::size_t count = queued_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // With flags 0 0 1 0 1 the first search lands on 2, the next starts at 3 and lands on 4,
        // and the loop ends.
        const void* hit = std::memchr(flags + i, 1, count - i);
        if (!hit) break;
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - flags);
        // Cleared before the call, so a request queued during it is kept for the next sync.
        queued_[i] = 0;
        SyncCollider(*colliders_[i]);
    }
}

void PhysicsSystem::WriteBack() {
    for (Rigidbody* rb : rigidbodies_) {
        // A kinematic body takes its pose from the transform, so nothing is read back for it.
        if (!rb->body_ || rb->isKinematic) continue;
        Transform& t = rb->GetTransform();
        const PhysicsWorld::BodyState state = world_.State(rb->body_);
        rb->velocity = rb->lastVelocity_ = state.velocity;
        // A body at rest reads back, bit for bit, the pose written last time. If nothing has
        // touched its transform since (nor any parent: the version would have moved), writing it
        // again would store the same values, so it is left as it is and its colliders are not
        // queued for nothing.
        if (rb->writtenBody_ == rb->body_ && t.Version() == rb->writtenVersion_ &&
            SameBits(state.position, rb->writtenPosition_) && SameBits(state.rotation, rb->writtenRotation_))
            continue;
        t.SetPositionAndRotation(state.position, state.rotation);
        // Read from the transform instead of copied from the state, since SyncRigidbody compares
        // with what the transform returns and a rounding difference would pass for a move from
        // outside.
        rb->lastPosition_ = t.Position();
        rb->lastRotation_ = t.Rotation();
        // Taken after the write, so that this write does not count as a move at the next sync.
        rb->syncedVersion_ = rb->writtenVersion_ = t.Version();
        rb->writtenBody_ = rb->body_;
        // The world's own values are kept as well, because the test above compares one world state
        // with the next.
        rb->writtenPosition_ = state.position;
        rb->writtenRotation_ = state.rotation;
    }
}

void PhysicsSystem::Step() {
    Sync();
    // A listener removed during the step (its object destroyed by another's callback) is skipped.
    std::vector<Listener> calling;
    calling.swap(calling_);   // keeps its room from step to step
    // The calls run over a copy, so callbacks can add or remove listeners without disturbing the
    // loops.
    calling.assign(listeners_.begin(), listeners_.end());
    const std::uint64_t edits = listenerEdits_;
    // With no removal since the copy was made, each entry is still listed. Otherwise only
    // addresses are compared, so a destroyed listener is never dereferenced.
    auto live = [this, edits](const Listener& e) {
        if (listenerEdits_ == edits) return true;
        for (const Listener& l : listeners_)
            if (l.listener == e.listener) return true;
        return false;
    };
    for (const Listener& e : calling)
        if (live(e)) Engine::Guard(e.component, "BeforePhysicsStep", [&e] { e.listener->BeforePhysicsStep(); });
    // Controls applied by the listeners above act in this step, and WriteBack comes before the
    // second round so that those calls find the new poses.
    world_.Step();
    WriteBack();
    for (const Listener& e : calling)
        if (live(e)) Engine::Guard(e.component, "AfterPhysicsStep", [&e] { e.listener->AfterPhysicsStep(); });
    calling_.swap(calling);
    Deliver();
}

namespace {

// The behaviours that hear of a collider's contacts: those on its object and, when its body
// sits on an ancestor, those on the body's object.
std::vector<Ref<Behaviour>> Listeners(Collider& c) {
    // Holds Refs, not plain pointers, because one behaviour's callback may destroy another that is
    // still waiting in the list.
    std::vector<Ref<Behaviour>> out;
    auto add = [&out](SceneObject& o) {
        for (const auto& comp : o.Components())
            if (comp->IsBehaviour()) {
                auto* b = static_cast<Behaviour*>(comp.get());
                if (b->IsActiveAndEnabled()) out.emplace_back(b);
            }
    };
    add(c.Object());
    // Without the object test, behaviours sitting beside both the collider and its body would be
    // told twice.
    if (Rigidbody* rb = c.AttachedRigidbody(); rb && &rb->Object() != &c.Object()) add(rb->Object());
    return out;
}

const char* PhaseName(TriggerPhase p) {
    switch (p) {
    case TriggerPhase::Enter: return "OnTriggerEnter";
    case TriggerPhase::Stay: return "OnTriggerStay";
    case TriggerPhase::Exit: return "OnTriggerExit";
    }
    return "OnTrigger";
}

} // namespace

void PhysicsSystem::Deliver() {
    // Copied because the world's lists last only until its next Step, which a callback could run.
    const std::vector<TriggerEvent> triggers = world_.TriggerEvents();
    const std::vector<ContactEvent> contacts = world_.ContactEvents();

    // Sends `self`'s report (about `other`) to its listeners, while both are still in the world.
    auto sendTrigger = [this](ColliderId selfId, ColliderId otherId, TriggerPhase phase) {
        Collider* self = ColliderFor(selfId);
        if (!self || !ColliderFor(otherId)) return;
        for (const Ref<Behaviour>& ref : Listeners(*self)) {
            Behaviour* b = ref.Get();
            Collider* other = ColliderFor(otherId);
            // Checked before each call, as the previous behaviour may have removed or rebuilt
            // either collider; the rest of the report is then dropped.
            if (ColliderFor(selfId) != self || !other) return;
            // Only this behaviour is gone or disabled, so the others still get the report.
            if (!b || !b->IsActiveAndEnabled()) continue;
            Engine::Guard(b, PhaseName(phase), [&] {
                switch (phase) {
                case TriggerPhase::Enter: b->OnTriggerEnter(*other); break;
                case TriggerPhase::Stay: b->OnTriggerStay(*other); break;
                case TriggerPhase::Exit: b->OnTriggerExit(*other); break;
                }
            });
        }
    };
    for (const TriggerEvent& e : triggers) {
        // Each side hears about the other. The second call looks both ids up again, so the first
        // side's callbacks can cancel it.
        sendTrigger(e.trigger, e.other, e.phase);
        sendTrigger(e.other, e.trigger, e.phase);
    }

    auto sendContact = [this](ColliderId selfId, ColliderId otherId, const ContactEvent& e, bool selfIsA) {
        Collider* self = ColliderFor(selfId);
        if (!self || !ColliderFor(otherId)) return;
        for (const Ref<Behaviour>& ref : Listeners(*self)) {
            Behaviour* b = ref.Get();
            Collider* other = ColliderFor(otherId);
            if (ColliderFor(selfId) != self || !other) return;
            if (!b || !b->IsActiveAndEnabled()) continue;
            Collision hit;
            hit.collider = other;
            hit.rigidbody = other->AttachedRigidbody();
            hit.point = e.point;
            // Turns the report to the receiver's side. For a ball a falling at 5 m/s onto a floor
            // b, the normal is (0, 1, 0) and the velocity (0, -5, 0): the ball gets (0, 1, 0) and
            // (0, 5, 0), the floor (0, -1, 0) and (0, -5, 0).
            hit.normal = selfIsA ? e.normal : -e.normal;
            hit.relativeVelocity = selfIsA ? -e.relativeVelocity : e.relativeVelocity;
            hit.impulse = e.impulse;
            Engine::Guard(b, "OnCollisionEnter", [&] { b->OnCollisionEnter(hit); });
        }
    };
    for (const ContactEvent& e : contacts) {
        sendContact(e.a, e.b, e, true);
        sendContact(e.b, e.a, e, false);
    }
}

} // namespace dt
