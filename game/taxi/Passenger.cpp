/*
 * Reports the taxi's entry to TaxiGame::RunOver, which acts at any speed.
 */
#include "game/taxi/Passenger.h"

#include "game/taxi/TaxiGame.h"

namespace dt {

void Passenger::Describe(TypeBuilder<Passenger>&) {}
DT_REGISTER_COMPONENT(Passenger)

void Passenger::OnTriggerEnter(Collider& other) {
    if (Order* ride = OrderFor(other)) TaxiGame::Instance->RunOver(*ride);
}

} // namespace dt
