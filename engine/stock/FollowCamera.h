#pragma once
// A camera rig that trails its target: `distance` behind it along its heading and `height`
// above, easing toward that place by `smoothing` per second, looking at the target. It moves
// after every Update (in LateUpdate), so it sees where the car ended the frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class FollowCamera : public Behaviour {
public:
    Ref<Transform> target;        // optional: with none the rig stays where it is
    float distance = 6.0f;        // m behind the target
    float height = 2.5f;          // m above the target
    float lookHeight = 1.0f;      // the point looked at, m above the target
    float smoothing = 6.0f;       // how fast it closes on its place, per second; 0 jumps there

    static void Describe(TypeBuilder<FollowCamera>& type);
    // Follows another target; the rig jumps to it on its next move.
    void SetTarget(Transform* t);
    // Jumps to its place behind the target now.
    void Snap();
    void LateUpdate() override;

private:
    void MoveTowardTarget(float blend);
    bool snap_ = true;
    Vector3 heading_{0, 0, 1};
};

} // namespace dt
