#pragma once
// One passenger order: the parent of its passenger figure, its pick-up zone and its drop-off
// point. It switches those parts between three looks: hidden (the order's own object off),
// waiting (passenger and zone on, drop-off off) and riding (drop-off on only). The order's own
// object stands at the pick-up place, where the arrow points while the passenger waits.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Order : public Behaviour {
public:
    int32_t id = 0;                 // the order's position in TaxiGame.Orders
    Ref<SceneObject> Destination;   // the drop-off point (a Destination trigger)
    Ref<SceneObject> Pass;          // the waiting passenger (a Passenger trigger)
    Ref<SceneObject> PassZone;      // the pick-up zone (a PassZone trigger)

    static void Describe(TypeBuilder<Order>& type);

    void StartRide();     // riding look
    void CompleteRide();  // hidden
    void ResetOrder();    // waiting look

    // All three parts are set.
    bool HasParts() const { return Destination && Pass && PassZone; }
};

} // namespace dt
