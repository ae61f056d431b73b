#pragma once
// Enumerations shared by the driving game, the HUD, the records and the taxi game. Both are
// registered by name, so scene files can write "gameType": "CollectedItem".
#include <cstdint>

namespace dt {

// Kind of driving game of a level.
enum class GameType : int32_t {
    None = 0,            // free driving; the game never ends by itself
    CollectedItem = 1,   // collect items against a count-down clock
    LimitedFuel = 2,     // drive as far as the fuel lasts; jerrycans refill it
    Checkpoints = 3,     // drive through a chain of gates in order
};

// Kind of per-level record.
enum class ScoreType : int32_t {
    BestScore = 0,    // the highest value
    BestTime = 1,     // the lowest number of whole seconds; 0 means none stored yet
    TotalScore = 2,   // the sum of every saved value
};

} // namespace dt
