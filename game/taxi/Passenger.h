#pragma once
// The waiting passenger figure: the taxi running into it cancels the order.
#include "engine/core/TypeRegistry.h"
#include "game/taxi/OrderTrigger.h"

namespace dt {

class Passenger : public OrderTrigger {
public:
    static void Describe(TypeBuilder<Passenger>& type);
    void OnTriggerEnter(Collider& other) override;
};

} // namespace dt
