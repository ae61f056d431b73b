#include "game/taxi/Passenger.h"

#include "game/taxi/TaxiGame.h"

namespace dt {

void Passenger::Describe(TypeBuilder<Passenger>&) {}
DT_REGISTER_COMPONENT(Passenger)

void Passenger::OnTriggerEnter(Collider& other) {
    if (Order* order = OrderFor(other)) TaxiGame::Instance->RunOver(*order);
}

} // namespace dt
