#pragma once
// Plain data of the physics layer: handles, shape and body definitions, events and ray hits.
// Units: metres, kilograms, seconds, newtons; rotations as quaternions. No Bullet type appears
// here, so game and component code can include it freely.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace dt {

// Handles are plain numbers, never reused within one world; 0 means "none".
using BodyId = std::uint32_t;
using ColliderId = std::uint32_t;

enum class BodyKind {
    Static,     // never moves by simulation; moved only by SetBodyPose (a teleport)
    Dynamic,    // moved by the simulation
    Kinematic,  // moved by SetBodyPose; pushes dynamic bodies, is not pushed
};

enum class ShapeKind {
    Box,     // halfExtents
    Sphere,  // radius
    Plane,   // infinite plane through the collider's centre, normal = the body's local +Y; static bodies only
};

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 centre{0.0f};               // offset from the body's origin, in the body's frame (m)
    glm::vec3 halfExtents{0.5f};          // box half sizes (m), already scaled
    float radius = 0.5f;                  // sphere radius (m), already scaled
};

struct ColliderDesc {
    ShapeDesc shape;
    bool trigger = false;         // a trigger reports overlaps and has no contact response
    std::uint64_t user = 0;       // free for the owner (the component layer keeps its own map)
};

struct BodyDesc {
    BodyKind kind = BodyKind::Static;
    glm::vec3 position{0.0f};             // the body's origin (its scene object's position)
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;                    // kg; used by dynamic bodies (and kept for kinematic ones)
    glm::vec3 centreOfMass{0.0f};         // offset from the origin, in the body's frame (m)
    float friction = 0.5f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;           // fraction of velocity lost per second
    float angularDamping = 0.05f;
    bool neverSleep = false;              // keep simulating while at rest (vehicles)
    std::uint64_t user = 0;
};

struct WorldDesc {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // m/s^2
    float fixedStep = 0.02f;                // s, the length of one Step()
};

enum class TriggerPhase { Enter, Stay, Exit };

// One trigger report: `other` overlaps (or stopped overlapping) the trigger collider.
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ColliderId trigger = 0;
    ColliderId other = 0;
};

// Two solid colliders started touching in the last step.
struct ContactEvent {
    ColliderId a = 0;
    ColliderId b = 0;
    glm::vec3 point{0.0f};               // a contact point in world space (on b)
    glm::vec3 normal{0.0f};              // world normal pointing from b toward a
    glm::vec3 relativeVelocity{0.0f};    // velocity of a minus velocity of b as the step began (m/s)
    float impulse = 0.0f;                // N s the solver applied at the touching points in that step
};

struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;      // from the origin along the normalised direction (m)
    ColliderId collider = 0;
    BodyId body = 0;
};

} // namespace dt
