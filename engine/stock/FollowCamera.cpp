/*
 * Moves a camera rig behind its target in LateUpdate and turns it to look at it. LateUpdate and
 * Snap both go through MoveTowardTarget and differ only in the blend, where 1 means jump all the
 * way.
 */
#include "engine/stock/FollowCamera.h"

#include <cmath>

#include "engine/core/Time.h"

namespace dt {

void FollowCamera::Describe(TypeBuilder<FollowCamera>& type) {
    type.Field("target", &FollowCamera::target);
    type.Field("distance", &FollowCamera::distance);
    type.Field("height", &FollowCamera::height);
    type.Field("lookHeight", &FollowCamera::lookHeight);
    type.Field("smoothing", &FollowCamera::smoothing);
    type.Operation("Snap", &FollowCamera::Snap);
}

void FollowCamera::SetTarget(Transform* t) {
    target = t;
    snap_ = true;
}

void FollowCamera::Snap() {
    if (target) MoveTowardTarget(1.0f);
}

void FollowCamera::LateUpdate() {
    if (!target) return;
    float blend = 1.0f;
    // The exponential makes the easing independent of frame rate: two half steps close the same
    // gap as one whole step. With smoothing 6 and a 1/60 s frame the blend is about 0.095.
    if (!snap_ && smoothing > 0.0f) blend = 1.0f - std::exp(-smoothing * Time::DeltaTime());
    snap_ = false;
    MoveTowardTarget(blend);
}

void FollowCamera::MoveTowardTarget(float blend) {
    Transform& me = GetTransform();
    const Vector3 at = target->Position();
    Vector3 forward = target->Forward();
    forward.y = 0.0f;
    // A car on its nose or roof has no heading on the ground: keep the last one.
    if (glm::length(forward) > 1e-3f) heading_ = glm::normalize(forward);
    const Vector3 place = at - heading_ * distance + Vector3(0, height, 0);
    // Only the position is eased; the look direction below is exact on each move.
    me.SetPosition(me.Position() + (place - me.Position()) * blend);
    me.LookAt(at + Vector3(0, lookHeight, 0));
}

DT_REGISTER_COMPONENT(FollowCamera)

} // namespace dt
