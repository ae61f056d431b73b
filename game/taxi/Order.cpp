/*
 * Switches an order's parts on and off for each stage of a ride; TaxiGame decides when. The parts
 * are used without a check, so callers test HasParts first.
 */
#include "game/taxi/Order.h"

namespace dt {

void Order::Describe(TypeBuilder<Order>& type) {
    type.Field("id", &Order::id);
    type.Field("Destination", &Order::Destination, Required);
    type.Field("Pass", &Order::Pass, Required);
    type.Field("PassZone", &Order::PassZone, Required);
    type.Operation("StartRide", &Order::StartRide);
    type.Operation("CompleteRide", &Order::CompleteRide);
    type.Operation("ResetOrder", &Order::ResetOrder);
}
DT_REGISTER_COMPONENT(Order)

void Order::StartRide() {
    Pass->SetActive(false);
    PassZone->SetActive(false);
    Destination->SetActive(true);
}

void Order::CompleteRide() { Object().SetActive(false); }

void Order::ResetOrder() {
    // Only the parts are restored; TaxiGame::NextPass turns the order's own object back on.
    Pass->SetActive(true);
    PassZone->SetActive(true);
    Destination->SetActive(false);
}

} // namespace dt
