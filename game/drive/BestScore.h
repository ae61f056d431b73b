#pragma once
// The level's persistent record (best score, best time or running total, by `scoreType`) and
// the score lines of the HUD and the end-of-game panel. Single instance per level.
//
// The record is one 32-bit integer in the save store under `Key`; a missing key reads as 0. For
// BestTime it is whole seconds, 0 meaning that no time is stored yet.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/drive/GameTypes.h"

namespace dt {

class BestScore : public Behaviour {
public:
    static inline Ref<BestScore> Instance;

    ScoreType scoreType = ScoreType::BestScore;
    int32_t bestScore = 0;              // the record as read on creation (TotalScore: the running sum)
    std::string Key;                    // store key of this level's record (required)
    Ref<TextLabel> bestScoreLabel;      // optional: shows the stored record
    Ref<TextLabel> currentScoreLabel;   // the running score during a game
    Ref<TextLabel> endGameScoreLabel;   // the score line of the end-of-game panel

    static void Describe(TypeBuilder<BestScore>& type);
    void OnCreate() override;
    void Start() override;

    void UpdateBestScoreLabel();
    void UpdateCurrentScore(int32_t currentScore, int32_t endGameScore);
    // Compares with the record read on creation and stores by `scoreType`. The best label is
    // not refreshed; it shows the new record on the next load of the level.
    void SaveRecords(int32_t currentScore);
};

} // namespace dt
