/*
 * Passes the taxi's contact on to TaxiGame::CompleteRide, which ignores it unless this order is
 * riding.
 */
#include "game/taxi/Destination.h"

#include "game/taxi/TaxiGame.h"

namespace dt {

void Destination::Describe(TypeBuilder<Destination>&) {}
DT_REGISTER_COMPONENT(Destination)

void Destination::OnTriggerStay(Collider& other) {
    if (Order* ride = OrderFor(other)) TaxiGame::Instance->CompleteRide(*ride);
}

} // namespace dt
