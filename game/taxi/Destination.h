#pragma once
// The drop-off point: while the taxi stays on it, each physics step asks for the delivery
// (which happens once the taxi has stopped).
#include "engine/core/TypeRegistry.h"
#include "game/taxi/OrderTrigger.h"

namespace dt {

class Destination : public OrderTrigger {
public:
    static void Describe(TypeBuilder<Destination>& type);
    void OnTriggerStay(Collider& other) override;
};

} // namespace dt
