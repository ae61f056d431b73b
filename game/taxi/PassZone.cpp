/*
 * Passes the taxi's contact on to TaxiGame::StartRide, which makes the checks.
 */
#include "game/taxi/PassZone.h"

#include "game/taxi/TaxiGame.h"

namespace dt {

void PassZone::Describe(TypeBuilder<PassZone>&) {}
DT_REGISTER_COMPONENT(PassZone)

void PassZone::OnTriggerStay(Collider& other) {
    if (Order* ride = OrderFor(other)) TaxiGame::Instance->StartRide(*ride);
}

} // namespace dt
