/*
 * Builds a taxi scene as JSON, loads it, and gives tests short ways to move the taxi and read the
 * result. A test takes the array from Level, may patch a component through Comp, and hands it to
 * Load, which wraps it in a scene document and runs one frame. After that, Drive and Place act on
 * the car, while Look and OrderInView read the active flags of the order objects. Currency and
 * Record read the save store of the running engine.
 */
#include "tests/game/taxi/TaxiLevel.h"

#include <cstdio>

#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "engine/vehicle/VehicleController.h"
#include "tests/support/LevelJson.h"

namespace dt::test {

// The collected log is printed only for a failed test, so passing runs stay quiet.
TaxiTest::~TaxiTest() {
    if (::testing::Test::HasFailure())
        for (const LogLine& line : Log::Lines()) std::printf("log %s: %s\n", Log::LevelName(line.level), line.text.c_str());
}

// The fixed part of the level is parsed from text and the orders are added in code. The result is
// only the objects array; Load adds the format field around it. With `orders` at 0 both the game's
// list and the Orders object stay empty.
Json TaxiTest::Level(int orders) {
    Json level = Json::parse(R"([
  {"name": "Game", "components": [{"type": "TaxiGame", "Car": "@Car:VehicleController",
     "Bodies": ["@Car/Body0", "@Car/Body1"], "InsideViews": ["@UI/HUD/Inside0", "@UI/HUD/Inside1"],
     "Select3D": "@Showroom", "GameTime": 60, "InsideCamera": "@Car/InsideCamera", "outsideCamera": "@Camera",
     "InsideView": "@UI/HUD/Dash", "Orders": [], "Arrow": "@Car/Arrow", "simpleControls": "@UI/HUD/Touch",
     "accelerometerControls": "@UI/HUD/Tilt", "endGameScoreLabel": "@UI/EndGame/Coins:TextLabel", "CoinsForPass": 100}]},
  {"name": "Records", "components": [{"type": "BestScore", "scoreType": "BestScore", "Key": "record_taxi",
     "currentScoreLabel": "@UI/HUD/Unused:TextLabel", "endGameScoreLabel": "@UI/EndGame/Unused:TextLabel"}]},
  {"name": "Economy", "components": [{"type": "RewardedVideoController", "currencyLabel": "@UI/Currency:TextLabel",
      "rewardAmountLabel": "@Economy/Amount:TextLabel", "noLockItems": true}],
   "children": [{"name": "Amount", "components": [{"type": "TextLabel"}]}]},
  {"name": "UI", "components": [{"type": "VRSelect", "New": true, "selectContainer": "@UI/Select", "gameContainer": "@UI/HUD",
      "endGameContainer": "@UI/EndGame", "ControlsChooser": "@UI/Controls",
      "selectItems": ["@UI/Select/Card0", "@UI/Select/Card1"]}],
   "children": [
    {"name": "Select", "children": [
      {"name": "Card0", "active": false}, {"name": "Card1", "active": false},
      {"name": "Play", "components": [{"type": "Button", "onClick": [{"target": "@UI:VRSelect", "call": "Load"}]}]},
      {"name": "Right", "components": [{"type": "Button", "onClick": [{"target": "@UI:VRSelect", "call": "SwitchRight"}]}]}]},
    {"name": "HUD", "children": [
      {"name": "Time", "components": [{"type": "Slider", "value": 1}, {"type": "TimeUI"}]},
      {"name": "Score", "components": [{"type": "TextLabel", "text": "-"}, {"type": "GameScore"}]},
      {"name": "Inside0", "active": false}, {"name": "Inside1", "active": false},
      {"name": "Dash", "active": false}, {"name": "Touch"}, {"name": "Tilt", "active": false},
      {"name": "Unused", "components": [{"type": "TextLabel"}]}]},
    {"name": "EndGame", "children": [{"name": "Coins", "components": [{"type": "TextLabel", "text": "0"}]},
                                     {"name": "Unused", "components": [{"type": "TextLabel"}]}]},
    {"name": "Controls"},
    {"name": "Currency", "components": [{"type": "TextLabel"}]}]},
  {"name": "Car", "tag": "Car", "position": [0, 0.5, 0],
   "components": [{"type": "VehicleController"}, {"type": "BoxCollider", "size": [2, 1, 4]}, {"type": "ScriptedDrive"}],
   "children": [{"name": "Body0", "active": false}, {"name": "Body1", "active": false},
                {"name": "InsideCamera", "active": false}, {"name": "Arrow", "active": false, "position": [0, 2, 0]}]},
  {"name": "Camera"},
  {"name": "Showroom"},
  {"name": "Orders", "children": []}
])");
    // This reference stays valid during the loop because the loop adds only to nested arrays.
    // Adding a new top-level object while it is held could move the storage it points into.
    Json& list = Comp(level, "Game", "TaxiGame")["Orders"];
    for (int i = 0; i < orders; ++i) {
        // The same path serves the game's list and the order's own references: for i = 1 it is
        // "@Orders/Order1", and the passenger is "@Orders/Order1/Pass".
        const std::string name = "Order" + std::to_string(i), path = "@Orders/" + name;
        list.push_back(path);
        // back() has to be the Orders object, so that object must stay last in the literal above.
        // Orders 0, 1 and 2 stand at z = 20, 80 and 140, and their drop-off points, 30 further on,
        // at z = 50, 110 and 170. Each order starts inactive.
        level.back()["children"].push_back({
            {"name", name}, {"active", false}, {"position", {0, 0, 20 + i * kSpacing}},
            {"components", {{{"type", "Order"}, {"id", i}, {"Pass", path + "/Pass"}, {"PassZone", path + "/PassZone"},
                             {"Destination", path + "/Destination"}}}},
            {"children",
             {{{"name", "Pass"}, {"position", {5, 0.5, 0}},
               {"components", {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.5}}, {{"type", "Passenger"}}}}},
              {{"name", "PassZone"},
               {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 6}}, {"center", {0, 0.5, 0}}},
                               {{"type", "PassZone"}}}}},
              {{"name", "Destination"}, {"position", {0, 0, 30}},
               {"components", {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 2}}, {{"type", "Destination"}}}}}}}});
    }
    return level;
}

Json& TaxiTest::Comp(Json& level, const std::string& path, const std::string& type) {
    return ComponentIn(level, path, type);
}

TaxiGame& TaxiTest::Load(const Json& level) {
    LoadScene(Json{{"format", 1}, {"objects", level}}.dump());
    // Game() dereferences TaxiGame::Instance, so the scene has to be loaded before the return
    // below.
    Step();
    return Game();
}

std::string TaxiTest::Look(int i) {
    const std::string o = "Orders/Order" + std::to_string(i);
    // The order's own flag is tested first, so a hidden order reads "hidden" whatever its three
    // children are set to.
    if (!ActiveSelf(o)) return "hidden";
    const bool pass = ActiveSelf(o + "/Pass"), zone = ActiveSelf(o + "/PassZone"), dest = ActiveSelf(o + "/Destination");
    if (pass && zone && !dest) return "waiting";
    if (!pass && !zone && dest) return "riding";
    // Any other combination ends here, for example the passenger gone while the pick-up zone is
    // still on.
    return "mixed";
}

int TaxiTest::OrderInView(int orders) {
    int shown = -1;
    for (int i = 0; i < orders; ++i)
        if (Look(i) != "hidden") {
            // A second visible order makes the answer -1 at once, the same value as for none. An
            // order that looks "mixed" counts as visible too.
            if (shown != -1) return -1;
            shown = i;
        }
    return shown;
}

// A key that was never saved reads as 0, just like a saved 0.
int32_t TaxiTest::Currency() { return SaveStore::Of(*engine).GetInt("shopcurrency", 0); }
// The key is the one given to the BestScore component in the Records object; change both together.
int32_t TaxiTest::Record() { return SaveStore::Of(*engine).GetInt("record_taxi", 0); }

void TaxiTest::Drive(float speed) {
    Find("Car")->GetComponent<ScriptedDrive>()->speed = speed;
    Step(2);
}

void TaxiTest::Place(const Vector3& position) {
    SceneObject& car = *Find("Car");
    car.GetTransform().SetPosition(position);
    // The controller is synced after the transform is written; in the other order it would sync to
    // the old position. No frame runs here, so a test has to Step before it looks for effects of
    // the move.
    car.GetComponent<VehicleController>()->SyncTransform();
}

} // namespace dt::test
