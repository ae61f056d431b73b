/*
 * Builds the JSON level shared by the drive tests, lets them edit it, and loads it into a running
 * engine. A test takes a fresh BaseLevel, changes it through Obj, Comp or Patch, and hands it to
 * LoadLevel, which also supplies the sprites and runs the first frame. From then on the test acts
 * through clicks, speeds and steps, and reads the results from labels, object states and the save
 * store. Edits to the JSON must come before the load, since they do not reach a scene that is
 * already loaded.
 */
#include "tests/game/drive/DriveLevel.h"
#include "engine/store/SaveStore.h"

#include <cstdio>

#include "engine/physics/Rigidbody.h"
#include "engine/store/KeyValueStore.h"
#include "game/drive/PickUpItem.h"
#include "tests/support/LevelJson.h"

namespace dt::test {

void UpdateCounter::Describe(TypeBuilder<UpdateCounter>& type) { type.Field("updates", &UpdateCounter::updates); }
// The base level names this component by type in its JSON, so the type has to be registered for
// the Counter object to get it.
DT_REGISTER_COMPONENT(UpdateCounter)


DriveTest::DriveTest() {
    // Four separate sprites, so a test can tell by comparing pointers which picture is on show.
    for (auto& p : pictures) p = std::make_shared<Sprite>();
}

// The destructor runs after the test body, so HasFailure covers the body's expectations. Where a
// test clears the log between its cases, just the lines since the last clear are still there to
// print.
DriveTest::~DriveTest() {
    // A failed case shows the log lines it produced.
    if (::testing::Test::HasFailure())
        for (const LogLine& line : Log::Lines()) std::printf("log %s: %s\n", Log::LevelName(line.level), line.text.c_str());
}

// Parses the text anew on each call, so a test may edit its level without touching another's. A
// reference starts with "@" and gives the object's path, with ":Type" added when it means a
// component on that object. Renaming or moving an object here therefore means updating the
// references to it, and the paths the tests use.
Json DriveTest::BaseLevel() {
    // Tests rely on several of these values: gates 50, 100 and 150 m straight ahead of a car at
    // the origin, a tank at 0.5, and a jerrycan worth 0.3 give or take 0.05. The two selection
    // cards share one car that has two interiors but a single body, which is how tests get a
    // vehicle without a body. The field isIncraseTimer is left out, so the clock counts down
    // unless a test sets it.
    return Json::parse(R"([
  {"name": "Game", "components": [{"type": "VRGame",
    "gameType": "CollectedItem", "isOneCarController": true, "timeToGameOver": 90,
    "distanceContainer": "@UI/HUD/DistanceGroup", "collectedItemContainer": "@UI/HUD/CollectGroup",
    "checkpointContainer": "@UI/HUD/CheckpointGroup",
    "checkpoints": ["@City/Checkpoint1", "@City/Checkpoint2", "@City/Checkpoint3"],
    "ArrowPointer": "@City/Arrow", "distanceLabel": "@UI/HUD/GateDistance:TextLabel",
    "timerIncreaseLabel": "@UI/HUD/Stopwatch:TextLabel", "timerDecreaseLabel": "@UI/HUD/Timer:TextLabel",
    "scene3D": "@City", "carDummy": "@Car",
    "viewsCarInside": ["@Car/Inside0", "@Car/Inside1"], "carInside": "@Car/Inside0", "bodies": ["@Car/Body0"],
    "vehicleCamera": "@Rig/VehicleCamera", "insideCamera": "@InsideCamera", "resetButton": "@UI/HUD/Reset",
    "fuelSlider": "@UI/HUD/Fuel:Slider", "fuelValue": 0.5, "factorFuelDecrease": 1,
    "jerrycanValue": 0.3, "jerrycanValueRandom": 0.05, "helpFactorFuelSlider": 0.1,
    "countdownSprite": "@UI/HUD/Countdown:SpriteImage", "countdownScale": "@UI/HUD/Countdown:ScaleTween",
    "countDownSounds": ["Sounds/countdown_go", "Sounds/countdown_tick"],
    "pickUpItemSound": "Sounds/pickup", "startEngine": "Sounds/engine_start", "cityNoise": "Sounds/city"}]},
  {"name": "Records", "components": [{"type": "BestScore", "scoreType": "BestScore", "Key": "lvl",
    "bestScoreLabel": "@UI/Best:TextLabel", "currentScoreLabel": "@UI/HUD/Score:TextLabel",
    "endGameScoreLabel": "@UI/EndGame/Score:TextLabel"}]},
  {"name": "Economy", "components": [{"type": "RewardedVideoController", "currencyLabel": "@UI/Currency:TextLabel",
      "rewardAmountLabel": "@Economy/Amount:TextLabel", "noLockItems": true}],
   "children": [{"name": "Amount", "components": [{"type": "TextLabel"}]}]},
  {"name": "Audio", "components": [{"type": "VRAudioPlayer", "oneShotSoundsSource": "@Audio/OneShot:AudioSource",
      "loopSoundSource": "@Audio/Loop:AudioSource", "sources": ["@Audio/OneShot:AudioSource", "@Audio/Loop:AudioSource"]}],
   "children": [{"name": "OneShot", "components": [{"type": "AudioSource"}]},
                {"name": "Loop", "components": [{"type": "AudioSource"}]}]},
  {"name": "UI", "components": [{"type": "VRSelect", "selectContainer": "@UI/Select", "gameContainer": "@UI/HUD",
      "endGameContainer": "@UI/EndGame", "ControlsChooser": "@UI/Controls",
      "selectItems": ["@UI/Select/Card0", "@UI/Select/Card1"]}],
   "children": [
    {"name": "Select", "children": [
      {"name": "Card0", "active": false}, {"name": "Card1", "active": false},
      {"name": "Play", "components": [{"type": "Button", "onClick": [{"target": "@UI:VRSelect", "call": "Load"}]}]},
      {"name": "Right", "components": [{"type": "Button", "onClick": [{"target": "@UI:VRSelect", "call": "SwitchRight"}]}]}]},
    {"name": "HUD", "components": [{"type": "GameUIController", "controlsContainer": "@UI/HUD/ControlsDialog",
        "accelerometerControls": "@UI/HUD/Tilt", "simpleControls": "@UI/HUD/Touch", "gearLabel": "@UI/HUD/Gear:TextLabel",
        "distanceLabel": "@UI/HUD/Distance:TextLabel", "speedometerSprite": "@UI/HUD/Needle"}],
     "children": [
      {"name": "ControlsDialog", "active": false}, {"name": "Tilt", "active": false}, {"name": "Touch"},
      {"name": "Gear", "components": [{"type": "TextLabel"}]},
      {"name": "Distance", "components": [{"type": "TextLabel"}]},
      {"name": "Needle"},
      {"name": "Score", "components": [{"type": "TextLabel"}]},
      {"name": "Timer", "components": [{"type": "TextLabel"}]},
      {"name": "Stopwatch", "components": [{"type": "TextLabel"}]},
      {"name": "GateDistance", "components": [{"type": "TextLabel"}]},
      {"name": "Fuel", "components": [{"type": "Slider"}]},
      {"name": "DistanceGroup"}, {"name": "CollectGroup"}, {"name": "CheckpointGroup"},
      {"name": "Countdown", "active": false, "components": [{"type": "SpriteImage"}, {"type": "ScaleTween"}]},
      {"name": "Reset", "active": false, "components": [{"type": "Button", "onClick": [{"target": "@Game:VRGame", "call": "ResetCar"}]}]},
      {"name": "Key", "components": [{"type": "SpriteImage"}, {"type": "Lever"}, {"type": "Button", "onClick": [{"target": "@Game:VRGame", "call": "Engine"}]}]}]},
    {"name": "EndGame", "children": [{"name": "Score", "components": [{"type": "TextLabel"}]}]},
    {"name": "Controls"},
    {"name": "Best", "components": [{"type": "TextLabel"}]},
    {"name": "Currency", "components": [{"type": "TextLabel"}]}]},
  {"name": "Car", "tag": "Player", "position": [0, 0, 0],
   "components": [{"type": "VehicleController"}, {"type": "VehicleInput"}, {"type": "EngineSound"},
                  {"type": "BoxCollider", "size": [2, 1, 4]}, {"type": "ScriptedDrive"}],
   "children": [{"name": "Body0", "active": false}, {"name": "Inside0", "active": false},
                {"name": "Inside1", "active": false}]},
  {"name": "Rig", "components": [{"type": "FollowCamera"}],
   "children": [{"name": "VehicleCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]},
  {"name": "InsideCamera", "active": false, "components": [{"type": "Camera"}]},
  {"name": "City", "active": false, "children": [
    {"name": "Arrow", "active": false},
    {"name": "Checkpoint1", "active": false, "position": [0, 0, 50],
     "components": [{"type": "Checkpoint", "billBoardObject": "@City/Checkpoint1/Sign"}], "children": [{"name": "Sign"}]},
    {"name": "Checkpoint2", "active": false, "position": [0, 0, 100],
     "components": [{"type": "Checkpoint", "billBoardObject": "@City/Checkpoint2/Sign"}], "children": [{"name": "Sign"}]},
    {"name": "Checkpoint3", "active": false, "position": [0, 0, 150],
     "components": [{"type": "Checkpoint", "billBoardObject": "@City/Checkpoint3/Sign"}], "children": [{"name": "Sign"}]}]},
  {"name": "PickUps", "children": []},
  {"name": "Counter", "components": [{"type": "UpdateCounter"}]}
])");
}

// Builds a spawner with one child called "Item". The two refer to each other by paths under
// "PickUps", so the result has to be added to the children of that object, and under the same
// name, for the references to resolve.
Json DriveTest::PickUp(const std::string& name, const Json& position, const Json& itemPatch) {
    const std::string spawner = "@PickUps/" + name;
    Json item = {{"type", "PickUpItem"}, {"ItemSpawn", spawner + ":PickUpItemsSpawn"}, {"itemSprite", spawner + "/Item:WorldSprite"}};
    // Patch values are laid over the defaults. A null erases the default instead of being stored,
    // so {"ItemSpawn", nullptr} gives an item with no spawner set.
    for (auto it = itemPatch.begin(); it != itemPatch.end(); ++it) {
        if (it.value().is_null()) item.erase(it.key());
        else item[it.key()] = it.value();
    }
    // The position belongs to the item and not to its spawner. At (0, 0, 0) the trigger sphere of
    // radius 1 overlaps the 2 x 1 x 4 box of the car, which is how tests have an item picked up
    // without driving. The respawn tests count on the 5 seconds set here.
    return {{"name", name},
            {"components", Json::array({{{"type", "PickUpItemsSpawn"}, {"itemModel", spawner + "/Item"}, {"timeToRespawn", 5}}})},
            {"children", Json::array({{{"name", "Item"},
                                       {"position", position},
                                       {"components", Json::array({item, {{"type", "WorldSprite"}},
                                                                   {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1}}})}}})}};
}

// The reference points into `level`, so writing through it edits the definition that will be
// loaded.
Json& DriveTest::Obj(Json& level, const std::string& path) { return ObjectIn(level, path); }

Json& DriveTest::Comp(Json& level, const std::string& path, const std::string& type) {
    return ComponentIn(level, path, type);
}

// Merges one level deep: an array or object in the patch replaces the old value whole. Patching
// viewsCarInside with one entry leaves a list of one, not the old list with its first entry
// changed. An empty patch changes nothing, which is how LoadGame({}) loads the plain base level.
void DriveTest::Patch(Json& level, const std::string& path, const std::string& type, const Json& patch) {
    Json& c = Comp(level, path, type);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value().is_null()) c.erase(it.key());
        else c[it.key()] = it.value();
    }
}

VRGame& DriveTest::LoadLevel(const Json& level) {
    LoadScene(Json{{"format", 1}, {"objects", level}}.dump());
    VRGame& game = *VRGame::Instance;
    // The order matters: entries 0 to 2 are the pictures for the last three seconds of the
    // countdown, and entry 3 is the one shown once it drops below zero.
    game.countdown.assign(std::begin(pictures), std::end(pictures));
    // Items that already have views keep them. The rest must get theirs before the first frame
    // below, because PickUpItem logs an error in Start when the list is empty. Clearing
    // giveItemPictures lets a test reach that error.
    if (giveItemPictures)
        for (SceneObject* o : engine->Objects())
            if (auto* item = o->GetComponent<PickUpItem>(); item && item->pickUpItemViews.empty())
                item->pickUpItemViews = {pictures[0], pictures[1], pictures[2]};
    Step();
    return game;
}

VRGame& DriveTest::LoadGame(const Json& gamePatch) {
    Json level = BaseLevel();
    Patch(level, "Game", "VRGame", gamePatch);
    return LoadLevel(level);
}

// The object must carry a Button. A failed ASSERT leaves just this function, so the calling test
// goes on after an unknown path; the message names that path.
void DriveTest::Click(const std::string& path) {
    SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<Button>()->Click();
}

std::string DriveTest::Text(const std::string& path) { return Find(path)->GetComponent<TextLabel>()->text; }

// Reads the balance from the store and not from the label, so it shows what was really saved. With
// nothing paid yet it gives 0.
int32_t DriveTest::Currency() { return SaveStore::Of(*engine).GetInt("shopcurrency", 0); }

// Takes effect through the frames that follow: at 10 m/s one step of 0.02 s covers 0.2 m. A
// negative speed drives in reverse.
void DriveTest::SetSpeed(float metresPerSecond) { Find("Car")->GetComponent<ScriptedDrive>()->speed = metresPerSecond; }

} // namespace dt::test
