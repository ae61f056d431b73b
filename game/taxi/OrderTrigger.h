#pragma once
// The common part of an order's three triggers (passenger, pick-up zone, drop-off point): each
// belongs to the nearest Order on its own object or above it, and reacts only to the taxi,
// whose colliders carry the tag "Car".
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/taxi/Order.h"

namespace dt {

class Collider;

class OrderTrigger : public Behaviour {
public:
    // Finds the order once; a trigger outside every order logs one line and never reports.
    void OnCreate() override;

protected:
    // The order when `other` belongs to the taxi, else null.
    Order* OrderFor(Collider& other) const;

private:
    Ref<Order> order_;   // the nearest order on this object or above it
};

} // namespace dt
