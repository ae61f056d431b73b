#pragma once
// Calls bound operations once, on its first tick (as a button's onClick would): a scene can
// reset something when it starts, or start an effect when a panel first shows.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/ButtonBinding.h"

namespace dt {

class CallOnStart : public Behaviour {
public:
    std::vector<ButtonBinding> onStart;

    static void Describe(TypeBuilder<CallOnStart>& type);
    void Start() override;
};

} // namespace dt
