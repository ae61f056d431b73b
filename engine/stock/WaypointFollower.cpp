/*
 * Tracks a car's progress along a circuit and derives the points ahead of it on each physics step.
 * ResetProgress places the car at the nearest route distance, and Track then advances from there,
 * so placing has to come first. placed_ records that this was done, while hasTarget_ tells readers
 * whether the points are current.
 */
#include "engine/stock/WaypointFollower.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/stock/RouteProgress.h"
#include "engine/stock/WaypointCircuit.h"

namespace dt {

void WaypointFollower::Describe(TypeBuilder<WaypointFollower>& type) {
    type.Field("circuit", &WaypointFollower::circuit);
    type.Field("lookAheadForTargetOffset", &WaypointFollower::lookAheadForTargetOffset);
    type.Field("lookAheadForTargetFactor", &WaypointFollower::lookAheadForTargetFactor);
    type.Field("lookAheadForSpeedOffset", &WaypointFollower::lookAheadForSpeedOffset);
    type.Field("lookAheadForSpeedFactor", &WaypointFollower::lookAheadForSpeedFactor);
    type.Field("target", &WaypointFollower::target);
    type.Field("progressDistance", &WaypointFollower::progressDistance);
    type.Field("laps", &WaypointFollower::laps);
    type.Field("targetPoint", &WaypointFollower::targetPoint);
    type.Field("speedPoint", &WaypointFollower::speedPoint);
    type.Field("speedDirection", &WaypointFollower::speedDirection);
    type.Operation("ResetProgress", &WaypointFollower::ResetProgress);
}

// Progress and laps count along the old route and mean nothing on the new one, so both are set
// anew.
void WaypointFollower::SetCircuit(WaypointCircuit* c) {
    circuit = c;
    ResetProgress();
}

void WaypointFollower::ResetProgress() {
    // Cleared before the circuit is checked: without a circuit the follower stays unplaced, and
    // FixedUpdate places it once one is assigned.
    placed_ = false;
    laps = 0;
    hasTarget_ = false;
    if (circuit) {
        progressDistance = circuit->NearestDistance(GetTransform().Position());
        placed_ = true;
        Track();
    }
}

void WaypointFollower::Start() {
    if (circuit && !placed_) ResetProgress();
}

void WaypointFollower::FixedUpdate() {
    if (!circuit) {
        hasTarget_ = false;
        return;
    }
    if (!placed_) ResetProgress();
    Track();
}

// The nearest body on this object or above it. One on this object is kept while it lives: it
// stays the nearest, as components are only ever added after it. One above is looked up anew,
// since a nearer one may come.
Rigidbody* WaypointFollower::Body() {
    if (Rigidbody* rb = ownBody_.Get(); rb && !rb->IsBeingDestroyed()) return rb;
    Rigidbody* rb = Object().GetComponentInParent<Rigidbody>();
    ownBody_ = rb && &rb->Object() == &Object() ? rb : nullptr;
    return rb;
}

// Needs a non-null circuit, which both callers check first.
void WaypointFollower::Track() {
    WaypointCircuit& route = *circuit;
    // Written as a negated comparison so that a NaN length is turned away along with zero.
    if (route.PointCount() < 2 || !(route.Length() > 0.0f)) {
        hasTarget_ = false;
        return;
    }
    float speed = 0.0f;
    if (Rigidbody* rb = Body()) speed = glm::length(rb->Velocity());
    // Works on a copy of the public fields and writes the results back below. With the default
    // look-aheads and a speed of 20 m/s, the target lies 5 + 0.1 * 20 = 7 m ahead and the speed
    // point 10 + 0.2 * 20 = 14 m.
    RouteProgress progress{progressDistance, laps, targetPoint, speedPoint, speedDirection};
    progress.Advance(route.Curve(), route.smoothRoute, GetTransform().Position(), speed,
                     {lookAheadForTargetOffset, lookAheadForTargetFactor, lookAheadForSpeedOffset, lookAheadForSpeedFactor});
    progressDistance = progress.distance;
    laps = progress.laps;
    targetPoint = progress.targetPoint;
    speedPoint = progress.speedPoint;
    speedDirection = progress.speedDirection;
    hasTarget_ = true;
    if (Transform* t = target.Get()) t->SetPosition(targetPoint);
}

DT_REGISTER_COMPONENT(WaypointFollower)

} // namespace dt
