#pragma once
// Keeps a target point ahead of its car on a WaypointCircuit: it tracks how far along the route
// the car has come and puts the steering target `lookAheadForTargetOffset` metres (plus a part of
// the speed) beyond that, and a speed point further on, where the car AI reads the bends.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Rigidbody;
class WaypointCircuit;

class WaypointFollower : public Behaviour {
public:
    Ref<WaypointCircuit> circuit;              // optional until set at run time
    float lookAheadForTargetOffset = 5.0f;     // m
    float lookAheadForTargetFactor = 0.1f;     // s: extra metres per m/s of speed
    float lookAheadForSpeedOffset = 10.0f;     // m
    float lookAheadForSpeedFactor = 0.2f;      // s
    Ref<Transform> target;                     // optional: moved onto the target point
    float progressDistance = 0.0f;             // metres along the route, read-only
    int32_t laps = 0;                          // times round the loop, read-only
    Vector3 targetPoint{0, 0, 0};              // read-only
    Vector3 speedPoint{0, 0, 0};               // read-only
    Vector3 speedDirection{0, 0, 1};           // route direction at the speed point, read-only

    static void Describe(TypeBuilder<WaypointFollower>& type);
    // Follows another circuit from the point of it nearest the car.
    void SetCircuit(WaypointCircuit* c);
    // Starts again from the point of the circuit nearest the car.
    void ResetProgress();
    bool HasTarget() const { return hasTarget_; }

    void Start() override;
    void FixedUpdate() override;

private:
    void Track();
    Rigidbody* Body();
    bool hasTarget_ = false;
    bool placed_ = false;
    Ref<Rigidbody> ownBody_;   // the body on this object, as last looked up
};

} // namespace dt
