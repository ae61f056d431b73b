/*
 * Runs the taxi game from Open until the clock is out. The order triggers call StartRide,
 * CompleteRide and RunOver; each first checks Ended, so late contacts change nothing. NextPass
 * offers an order and aims the arrow at it, StartRide moves the aim to the drop-off and notes the
 * order in curRide, and CompleteRide pays, clears curRide and calls NextPass again. Update turns
 * the arrow and counts Timer down.
 */
#include "game/taxi/TaxiGame.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "game/drive/BestScore.h"
#include "engine/core/DesignerData.h"
#include "game/economy/RewardedVideoController.h"
#include "game/frontend/VRSelect.h"
#include "game/taxi/Order.h"

namespace dt {

void TaxiGame::Describe(TypeBuilder<TaxiGame>& type) {
    type.Field("Car", &TaxiGame::Car, Required);
    type.Field("Bodies", &TaxiGame::Bodies, RequiredNonEmpty);
    type.Field("InsideViews", &TaxiGame::InsideViews, RequiredNonEmpty);
    type.Field("Select3D", &TaxiGame::Select3D, Required);
    type.Field("Timer", &TaxiGame::Timer);
    type.Field("GameTime", &TaxiGame::GameTime);
    type.Field("isStart", &TaxiGame::isStart);
    type.Field("InsideCamera", &TaxiGame::InsideCamera, Required);
    type.Field("outsideCamera", &TaxiGame::outsideCamera, Required);
    type.Field("InsideView", &TaxiGame::InsideView, Required);
    type.Field("inside", &TaxiGame::inside);
    type.Field("Orders", &TaxiGame::Orders, RequiredNonEmpty);
    type.Field("curDestination", &TaxiGame::curDestination);
    type.Field("curRide", &TaxiGame::curRide);
    type.Field("Arrow", &TaxiGame::Arrow, Required);
    type.Field("simpleControls", &TaxiGame::simpleControls, Required);
    type.Field("accelerometerControls", &TaxiGame::accelerometerControls, Required);
    type.Field("endGameScoreLabel", &TaxiGame::endGameScoreLabel, Required);
    type.Field("CoinsForPass", &TaxiGame::CoinsForPass);
    type.Field("curCoins", &TaxiGame::curCoins);
    type.Field("curCompleteOrders", &TaxiGame::curCompleteOrders);
    type.Field("itemIndex", &TaxiGame::itemIndex);
    type.Operation("SwitchCamera", &TaxiGame::SwitchCamera);
    type.Operation("SelectAcceleration", &TaxiGame::SelectAcceleration);
    type.Operation("SelectSimpleControls", &TaxiGame::SelectSimpleControls);
}
DT_REGISTER_COMPONENT(TaxiGame)
DT_STATIC_RESET(TaxiGame::Instance.Reset())

void TaxiGame::OnCreate() { Instance = this; }

void TaxiGame::Start() { CheckOrders(); }

void TaxiGame::CheckOrders() {
    // Faults are only logged and the game goes on, so the methods below still have to cope with
    // incomplete orders.
    auto fault = [this](const std::string& what) { Log::Error(fmt::format("TaxiGame.Start on '{}': {}", Path(), what)); };
    if (Orders.empty()) fault("field 'Orders' is empty, so no passenger can be offered");
    for (size_t i = 0; i < Orders.size(); ++i) {
        if (!Orders[i]) {
            fault(fmt::format("field 'Orders' has no object at entry {}", i));
            continue;
        }
        // The checks form a chain, so an order is reported for its first fault only. The id must
        // equal the position because RunOver compares a drawn position with order.id.
        const Order* order = Orders[i]->GetComponent<Order>();
        if (!order) {
            fault(fmt::format("Orders[{}] '{}' has no Order", i, Orders[i]->Path()));
        } else if (order->id != static_cast<int64_t>(i)) {
            fault(fmt::format("Orders[{}] '{}' has Order.id {}; it must be its position {}", i, Orders[i]->Path(),
                              order->id, i));
        } else if (!order->HasParts()) {
            const char* missing = !order->Pass ? "Pass" : !order->PassZone ? "PassZone" : "Destination";
            fault(fmt::format("Orders[{}] '{}' has no Order.{}, so it can never be picked up", i, Orders[i]->Path(),
                              missing));
        }
    }
}

void TaxiGame::Open(int32_t index) {
    itemIndex = index;
    Time::SetTimeScale(1);
    At(Bodies, index, "Bodies")->SetActive(true);
    At(InsideViews, index, "InsideViews")->SetActive(true);
    Select3D->SetActive(false);
    // Cleared so that a vehicle without a multiplier is reported again in the new game.
    multiplierFaultLogged = false;
    NextPass(0);   // every game begins with the first order
    isStart = true;
    Timer = GameTime;
}

void TaxiGame::NextPass(int32_t index) {
    if (Orders.empty()) return;   // reported once on the first tick
    // Positions are int32_t, so a longer list is cut to what that type can count.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(Orders.size(), INT32_MAX));
    if (index == -1) index = Random::Range(0, count);
    SceneObject& chosen = *At(Orders, index, "Orders");
    chosen.SetActive(true);
    // An order without its parts was reported on the first tick; it shows where it is, but
    // nobody waits there.
    if (Order* order = chosen.GetComponent<Order>(); order && order->HasParts()) order->ResetOrder();
    // The arrow aims at the order's own object while the passenger waits; StartRide replaces this
    // with the drop-off point.
    curDestination = chosen.GetTransform().Position();
    Arrow->SetActive(true);
}

void TaxiGame::StartRide(Order& order) {
    // The zone calls this on each physics step, so returning here is normal while the taxi is
    // still rolling. HasParts must hold before Destination is read below.
    if (Ended() || !order.HasParts() || !Stopped()) return;
    curDestination = order.Destination->GetTransform().Position();
    order.StartRide();
    Arrow->SetActive(true);
    curRide = order.id;
}

void TaxiGame::CompleteRide(Order& order) {
    // When several of the taxi's colliders report the same delivery, the first call sets curRide
    // to -1 and the others return here, so the coins are paid once.
    if (Ended() || !Stopped() || curRide != order.id) return;
    RewardedVideoController& economy = *RewardedVideoController::Instance;
    const int32_t multiplier = TallyMultiplier();
    // The economy gets the base coins and the vehicle index, while the tally is multiplied here:
    // 50 coins at a multiplier of 3 add 150 to curCoins.
    economy.AddCurrency(CoinsForPass, itemIndex);
    curCoins = SaturatingAdd(curCoins, SaturatingMul(CoinsForPass, multiplier));
    curCompleteOrders = SaturatingAdd(curCompleteOrders, 1);
    BestScore::Instance->SaveRecords(curCoins);
    endGameScoreLabel->SetText(std::to_string(curCoins));
    // The order must be hidden before NextPass runs. If the draw picks this same order, the
    // reverse sequence would hide the passenger just offered.
    order.CompleteRide();
    curRide = -1;
    NextPass(-1);   // may offer the order just delivered again
}

int32_t TaxiGame::TallyMultiplier() {
    const RewardedVideoController& economy = *RewardedVideoController::Instance;
    const auto& table = economy.itemsRewardMultiplier;
    // The index is checked before the table is read, and the sign is tested before the cast to
    // size_t.
    if (itemIndex >= 0 && static_cast<size_t>(itemIndex) < table.size())
        return economy.GetItemRewardMultiplierByIndex(itemIndex);
    if (!multiplierFaultLogged) {
        multiplierFaultLogged = true;
        Log::Error(fmt::format(
            "TaxiGame.CompleteRide on '{}': vehicle index {} is outside RewardedVideoController.itemsRewardMultiplier "
            "of '{}' (size {}); deliveries count once in the tally",
            Path(), itemIndex, economy.Path(), table.size()));
    }
    return 1;
}

void TaxiGame::RunOver(Order& order) {
    if (Ended()) return;
    // Hidden before the draw for the same reason as in CompleteRide: NextPass may turn this order
    // on again.
    order.Object().SetActive(false);
    const int32_t count = static_cast<int32_t>(std::min<size_t>(Orders.size(), INT32_MAX));
    int32_t draw = Random::Range(0, count);
    // The second draw makes an immediate repeat rarer but does not rule it out. If order 2 is run
    // over, draws of 2 and 0 offer order 0, while 2 and 2 offer order 2 again.
    if (draw == order.id) draw = Random::Range(0, count);   // the second draw is final
    NextPass(draw);
}

void TaxiGame::Update() {
    // Stands before the isStart check, so the arrow follows curDestination outside a game as well.
    UpdateArrow();
    if (!isStart) return;
    Timer -= Time::DeltaTime();
    // isStart stays true when the clock runs out, because Ended needs it together with Timer. This
    // branch therefore repeats on each update until Open refills Timer, and ShowEndGame has to
    // bear repeated calls.
    if (Timer <= 0) {
        VRSelect::Instance->ShowEndGame();
        Arrow->SetActive(false);
    }
}

void TaxiGame::UpdateArrow() {
    Transform& arrow = Arrow->GetTransform();
    arrow.LookAt(curDestination, math::Up());
    // Only the turn about the parent's vertical is kept, so the arrow never tilts.
    arrow.SetLocalEulerAngles(Vector3(0, arrow.LocalEulerAngles().y, 0));
}

void TaxiGame::SwitchCamera() {
    // `inside` still holds the old view in these three lines and flips last. From false, the
    // in-car camera and interior go on, the outside camera goes off, and `inside` becomes true.
    InsideCamera->SetActive(!inside);
    outsideCamera->SetActive(inside);
    InsideView->SetActive(!inside);
    inside = !inside;
}

// Both selection methods write both switches, so one control set replaces the other and selecting
// the same one twice changes nothing.
void TaxiGame::SelectAcceleration() {
    simpleControls->SetActive(false);
    accelerometerControls->SetActive(true);
}

void TaxiGame::SelectSimpleControls() {
    simpleControls->SetActive(true);
    accelerometerControls->SetActive(false);
}

} // namespace dt
