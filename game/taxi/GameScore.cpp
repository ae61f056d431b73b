/*
 * Polls TaxiGame's delivery count on each update and writes it to the label that Start looked up.
 */
#include "game/taxi/GameScore.h"

#include <string>

#include "game/taxi/TaxiGame.h"

namespace dt {

void GameScore::Describe(TypeBuilder<GameScore>& type) { type.Field("Score", &GameScore::Score); }
DT_REGISTER_COMPONENT(GameScore)

void GameScore::Start() { Score = GetComponent<TextLabel>(); }

void GameScore::Update() { Score->SetText(std::to_string(TaxiGame::Instance->curCompleteOrders)); }

} // namespace dt
