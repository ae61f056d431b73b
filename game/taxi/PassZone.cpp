#include "game/taxi/PassZone.h"

#include "game/taxi/TaxiGame.h"

namespace dt {

void PassZone::Describe(TypeBuilder<PassZone>&) {}
DT_REGISTER_COMPONENT(PassZone)

void PassZone::OnTriggerStay(Collider& other) {
    if (Order* order = OrderFor(other)) TaxiGame::Instance->StartRide(*order);
}

} // namespace dt
