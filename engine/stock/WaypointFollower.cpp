#include "engine/stock/WaypointFollower.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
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

void WaypointFollower::SetCircuit(WaypointCircuit* c) {
    circuit = c;
    ResetProgress();
}

void WaypointFollower::ResetProgress() {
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

void WaypointFollower::Track() {
    WaypointCircuit& route = *circuit;
    if (route.PointCount() < 2 || !(route.Length() > 0.0f)) {
        hasTarget_ = false;
        return;
    }
    const Vector3 at = GetTransform().Position();
    float speed = 0.0f;
    if (Rigidbody* rb = Body()) speed = glm::length(rb->Velocity());
    // Move the progress point on while it lies behind the car.
    for (int i = 0; i < 32; ++i) {
        WaypointCircuit::RoutePoint p = route.GetRoutePoint(progressDistance);
        Vector3 delta = p.position - at;
        if (glm::dot(delta, p.direction) >= 0.0f) break;
        progressDistance += std::max(glm::length(delta) * 0.5f, 0.1f);
    }
    while (progressDistance >= route.Length()) {
        progressDistance -= route.Length();
        ++laps;
    }
    targetPoint = route.GetRoutePosition(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed);
    WaypointCircuit::RoutePoint sp =
        route.GetRoutePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed);
    speedPoint = sp.position;
    speedDirection = sp.direction;
    hasTarget_ = true;
    if (Transform* t = target.Get()) t->SetPosition(targetPoint);
}

DT_REGISTER_COMPONENT(WaypointFollower)

} // namespace dt
