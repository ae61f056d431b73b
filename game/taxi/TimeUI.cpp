#include "game/taxi/TimeUI.h"

#include "game/taxi/TaxiGame.h"

namespace dt {

void TimeUI::Describe(TypeBuilder<TimeUI>& type) { type.Field("Timer", &TimeUI::Timer); }
DT_REGISTER_COMPONENT(TimeUI)

void TimeUI::Start() { Timer = GetComponent<Slider>(); }

void TimeUI::Update() {
    const TaxiGame& game = *TaxiGame::Instance;
    // A game time of 0 or less has no share to show: the bar reads empty. The slider keeps
    // the value within 0..1.
    Timer->SetValue(game.GameTime > 0 ? game.Timer / game.GameTime : 0.0f);
}

} // namespace dt
