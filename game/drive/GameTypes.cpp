/*
 * Registers both enumerations' names with numbers that must match those in GameTypes.h.
 */
#include "game/drive/GameTypes.h"

#include "engine/core/TypeRegistry.h"

namespace dt {

DT_REGISTER_ENUM(GameType, {"None", 0}, {"CollectedItem", 1}, {"LimitedFuel", 2}, {"Checkpoints", 3})
DT_REGISTER_ENUM(ScoreType, {"BestScore", 0}, {"BestTime", 1}, {"TotalScore", 2})

} // namespace dt
