/*
 * Ties the physics, vehicle and stock driving components to one function, so that a program
 * calling it gets their object files out of the archive. The call refers to this object file, and
 * the table's references bring in the others.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/stock/CarAI.h"
#include "engine/stock/FollowCamera.h"
#include "engine/stock/TutorialController.h"
#include "engine/stock/WaypointCircuit.h"
#include "engine/stock/WaypointFollower.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleInput.h"

namespace dt {

// A table with external linkage stays in this object file, and its entries make the linker
// keep each class's object file (and so its registration).
extern const void* const kPhysicsComponentAnchors[];
// A new component class needs an entry here, or a program that never refers to it loses its
// registration. Only the addresses count; the casts give functions of different types a common
// element type.
const void* const kPhysicsComponentAnchors[] = {
        reinterpret_cast<const void*>(&Collider::Describe),
        reinterpret_cast<const void*>(&BoxCollider::Describe),
        reinterpret_cast<const void*>(&SphereCollider::Describe),
        reinterpret_cast<const void*>(&PlaneCollider::Describe),
        reinterpret_cast<const void*>(&Rigidbody::Describe),
        reinterpret_cast<const void*>(&VehicleController::Describe),
        reinterpret_cast<const void*>(&VehicleInput::Describe),
        reinterpret_cast<const void*>(&EngineSound::Describe),
        reinterpret_cast<const void*>(&FollowCamera::Describe),
        reinterpret_cast<const void*>(&WaypointCircuit::Describe),
        reinterpret_cast<const void*>(&WaypointFollower::Describe),
        reinterpret_cast<const void*>(&CarAI::Describe),
        reinterpret_cast<const void*>(&TutorialController::Describe),
};

// Empty because the reference to this symbol does the work at link time, so repeated calls change
// nothing.
void LinkPhysicsComponents() {}

} // namespace dt
