/*
 * Sets its object's position to the target's plus the offset in LateUpdate; without a target it
 * does nothing.
 */
#include "engine/stock/FollowPosition.h"

namespace dt {

void FollowPosition::Describe(TypeBuilder<FollowPosition>& type) {
    type.Field("target", &FollowPosition::target);
    type.Field("offset", &FollowPosition::offset);
}

void FollowPosition::LateUpdate() {
    if (target) GetTransform().SetPosition(target->Position() + offset);
}

DT_REGISTER_COMPONENT(FollowPosition)

} // namespace dt
