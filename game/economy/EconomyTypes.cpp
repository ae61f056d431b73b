/*
 * Registers the economy's two enums, pairing each name with its number.
 */
#include "game/economy/EconomyTypes.h"

#include "engine/core/TypeRegistry.h"

namespace dt {

DT_REGISTER_ENUM(TypeOfLock, {"Simple", 0}, {"Shop", 1})
DT_REGISTER_ENUM(TypeOfReward, {"Free", 0}, {"Video", 1})

} // namespace dt
