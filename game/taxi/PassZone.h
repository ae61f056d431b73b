#pragma once
// The pick-up zone: while the taxi stays in it, each physics step asks for a pick-up (which
// happens once the taxi has stopped).
#include "engine/core/TypeRegistry.h"
#include "game/taxi/OrderTrigger.h"

namespace dt {

class PassZone : public OrderTrigger {
public:
    static void Describe(TypeBuilder<PassZone>& type);
    void OnTriggerStay(Collider& other) override;
};

} // namespace dt
