/*
 * Reads one stored integer when the component is created, shows it on the best label if there is
 * one, and later decides whether a finished game's result replaces it. Creation has to come first,
 * because both the label text and the comparison in SaveRecords use the value loaded there.
 * scoreType picks the rule at each step: number or clock text for display, and higher, lower or
 * summed for storing.
 */
#include "game/drive/BestScore.h"
#include "engine/store/SaveStore.h"

#include "engine/core/Engine.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/store/KeyValueStore.h"
#include "game/drive/ClockText.h"
#include "engine/core/DesignerData.h"

namespace dt {

void BestScore::Describe(TypeBuilder<BestScore>& type) {
    type.Field("scoreType", &BestScore::scoreType);
    type.Field("bestScore", &BestScore::bestScore);
    type.Field("Key", &BestScore::Key, Required);
    type.Field("bestScoreLabel", &BestScore::bestScoreLabel, Optional);
    type.Field("currentScoreLabel", &BestScore::currentScoreLabel, Required);
    type.Field("endGameScoreLabel", &BestScore::endGameScoreLabel, Required);
    type.Operation("UpdateBestScoreLabel", &BestScore::UpdateBestScoreLabel);
}

void BestScore::OnCreate() {
    Instance = this;
    bestScore = SaveStore::Current().GetInt(NeedText(Key, "Key"), 0);
}

void BestScore::Start() { UpdateBestScoreLabel(); }

void BestScore::UpdateBestScoreLabel() {
    if (!bestScoreLabel) return;
    if (scoreType != ScoreType::BestTime)
        bestScoreLabel->SetText(std::to_string(bestScore));
    else if (bestScore == 0)
        bestScoreLabel->SetText("--:--");
    else
        bestScoreLabel->SetText(ClockTextFromSeconds(bestScore));
}

void BestScore::UpdateCurrentScore(int32_t currentScore, int32_t endGameScore) {
    if (scoreType == ScoreType::BestTime) {
        // Best-time levels ignore endGameScore and leave currentScoreLabel alone; 75 seconds reads
        // "Your time: 01:15".
        endGameScoreLabel->SetText("Your time: " + ClockTextFromSeconds(currentScore));
        return;
    }
    currentScoreLabel->SetText(std::to_string(currentScore));
    // A zero endGameScore falls back to the running score: (40, 0) shows 40, (40, 55) shows 55.
    endGameScoreLabel->SetText("SCORE: " + std::to_string(endGameScore != 0 ? endGameScore : currentScore));
}

void BestScore::SaveRecords(int32_t currentScore) {
    KeyValueStore& store = SaveStore::Current();
    const std::string& key = NeedText(Key, "Key");
    // Best score and best time compare with the record read when the level was created; a
    // running total is added inside the store, so no sum is lost to a value read earlier.
    switch (scoreType) {
    case ScoreType::BestScore:
        if (currentScore >= bestScore) store.SetInt(key, currentScore);
        break;
    case ScoreType::BestTime:
        // Zero means no time yet, so the first one is stored; against a record of 90, 85 is
        // written and 95 is not.
        if (bestScore == 0 || currentScore <= bestScore) store.SetInt(key, currentScore);
        break;
    case ScoreType::TotalScore:
        bestScore = store.AddInt(key, currentScore);
        break;
    }
}

DT_REGISTER_COMPONENT(BestScore)
DT_STATIC_RESET(BestScore::Instance.Reset())

} // namespace dt
