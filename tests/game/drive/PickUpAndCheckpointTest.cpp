/*
 * Tests pick-ups and checkpoint gates as the car meets them, through real trigger contacts and
 * stepped frames. The fixture puts an item under the car, or lays items out well to the side of
 * it, and the tests then watch the item, its spawner and the game's counters together. They cover
 * being taken, waiting and coming back, the item animations, and which cars count. Moving the car
 * by teleport lets a test choose when a contact begins or ends.
 */
#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/store/KeyValueStore.h"
#include "game/drive/Checkpoint.h"
#include "game/drive/PickUpItem.h"
#include "tests/game/drive/DriveLevel.h"

using namespace dt;
using namespace dt::test;

namespace {

class PickUpTest : public DriveTest {
protected:
    // The base level of `gameType` with one pick-up where the car stands.
    VRGame& LevelWithItemUnderTheCar(const char* gameType, const char* carTag = "Player") {
        Json level = BaseLevel();
        Patch(level, "Game", "VRGame", {{"gameType", gameType}});
        Obj(level, "Car")["tag"] = carTag;
        Obj(level, "PickUps")["children"].push_back(PickUp("Spawner", {0, 0, 0}));
        return LoadLevel(level);
    }
    PickUpItemsSpawn& Spawner() { return *Find("PickUps/Spawner")->GetComponent<PickUpItemsSpawn>(); }
    Transform& Item(const std::string& name) { return Find("PickUps/" + name + "/Item")->GetTransform(); }
    // Whether `t` looks along +Z at `target`.
    static bool Faces(const Transform& t, const Vector3& target) {
        // The dot product of two unit vectors is the cosine of the angle between them, so 0.9999
        // allows a little under one degree. `target` must differ from the position of `t`, as a
        // zero vector has no direction.
        return glm::dot(t.Forward(), glm::normalize(target - t.Position())) > 0.9999f;
    }
};

} // namespace

TEST_F(PickUpTest, CollectGameCountsTheItemAndItComesBackWithItsPicture) {
    VRGame& game = LevelWithItemUnderTheCar("CollectedItem");
    // Kept from before the pick-up, to show that the item returns with the same picture and not a
    // newly chosen one.
    const auto picture = Find("PickUps/Spawner/Item")->GetComponent<WorldSprite>()->sprite;
    ASSERT_NE(picture, nullptr);
    Play();
    Step(2);
    EXPECT_EQ(game.countPickUpItems, 1);
    EXPECT_EQ(game.fuelValue, 0.5f);
    EXPECT_EQ(Played("pickup"), 1);
    EXPECT_FALSE(ActiveSelf("PickUps/Spawner/Item"));
    EXPECT_FALSE(Spawner().isSpawn);
    EXPECT_NEAR(Spawner().respawnTimer, 5.0f, 2 * kDt);

    // Paused longer than the respawn time: the timer stands still and the item stays away.
    const float left = Spawner().respawnTimer;
    // 600 steps of 0.02 s are 12 s, well past the 5 s respawn time. The timer is compared exactly
    // because no time at all may be taken off it.
    Time::SetTimeScale(0);
    Step(600);
    EXPECT_EQ(Spawner().respawnTimer, left);
    EXPECT_FALSE(ActiveSelf("PickUps/Spawner/Item"));
    Time::SetTimeScale(1);

    // The car must be gone before the item returns, or it would take it again at once and the
    // count would not stay at 1.
    Find("Car")->GetComponent<Rigidbody>()->Teleport(Vector3(0, 0, -500), Quaternion(1, 0, 0, 0));
    // About 250 steps are expected, 5 s / 0.02 s. The limit of 1000 makes a respawn that does not
    // come fail the test instead of hanging it.
    int frames = 0;
    while (!ActiveSelf("PickUps/Spawner/Item") && frames < 1000) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, 5.0f, 3 * kDt);
    EXPECT_TRUE(Spawner().isSpawn);
    EXPECT_EQ(Find("PickUps/Spawner/Item")->GetComponent<WorldSprite>()->sprite, picture);
    EXPECT_EQ(game.countPickUpItems, 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PickUpTest, InEveryOtherGameItIsAJerrycan) {
    VRGame& game = LevelWithItemUnderTheCar("LimitedFuel");
    Play();
    Step(2);
    EXPECT_EQ(game.countPickUpItems, 0);
    // The tank ends between 0.75 and 0.85. The car stands still, so no fuel use blurs the result,
    // and the 1e-6 covers float rounding.
    EXPECT_GE(game.fuelValue, 0.5f + 0.25f - 1e-6f);   // 0.3 +- 0.05, ends included
    EXPECT_LE(game.fuelValue, 0.5f + 0.35f + 1e-6f);
    EXPECT_EQ(Played("pickup"), 1);
    EXPECT_FALSE(ActiveSelf("PickUps/Spawner/Item"));
    EXPECT_FALSE(Spawner().isSpawn);
}

// The car overlaps the item just as in the collecting test, and just its tag differs, so the tag
// decides whether the item is taken.
TEST_F(PickUpTest, OtherCarsDoNotTakeIt) {
    VRGame& game = LevelWithItemUnderTheCar("CollectedItem", "AICars");
    Play();
    Step(3);
    EXPECT_EQ(game.countPickUpItems, 0);
    EXPECT_TRUE(ActiveSelf("PickUps/Spawner/Item"));
    EXPECT_EQ(Played("pickup"), 0);
}

TEST_F(PickUpTest, AnimationBobsSpinsOrFacesTheCameraOfItsFirstTick) {
    Json level = BaseLevel();
    Obj(level, "Car")["components"].push_back({{"type", "Rigidbody"}, {"isKinematic", true}});
    // Gives the interior camera the main camera tag and a place far from the car, so that facing
    // it is clearly different from facing the first camera.
    Obj(level, "InsideCamera")["tag"] = "MainCamera";
    Obj(level, "InsideCamera")["position"] = {0, 10, 100};
    const Json bob = {{"isMoved", true}, {"speedMove", 1}, {"minHeight", 0}, {"maxHeight", 1}};
    Json& items = Obj(level, "PickUps")["children"];
    // "Between" starts inside its bounds of 0 and 1 and so has no direction yet, while "Low"
    // starts on the lower bound and gets one. The items are 20 to 50 m to the side, out of the
    // car's reach.
    items.push_back(PickUp("Between", {20, 0.5, 0}, bob));
    items.push_back(PickUp("Low", {30, 0, 0}, bob));
    items.push_back(PickUp("Spin", {40, 0, 0}, {{"isRotate", true}, {"speedRotation", 0.9}}));
    Json board = bob;
    board["isBillBoard"] = true;
    board["isRotate"] = true;
    board["speedRotation"] = 0.9;
    items.push_back(PickUp("Board", {50, 0, 0}, board));
    Patch(level, "Game", "VRGame", {{"gameType", "Checkpoints"}, {"isIncraseTimer", true}});
    LoadLevel(level);
    Step(5);
    EXPECT_EQ(Item("Board").LocalRotation(), Quaternion(1, 0, 0, 0));   // not running yet: no facing

    Play();
    // Each extreme starts at the opposite bound, so the first sample replaces both. The 150 steps
    // are 3 s, enough at speed 1 to rise to 1, fall to 0 and turn again.
    float lowest = 1, highest = 0;
    bool turnedDown = false;
    for (int i = 0; i < 150; ++i) {
        Step();
        const float y = Item("Low").LocalPosition().y;
        if (y < highest - 0.1f) turnedDown = true;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_EQ(Item("Between").LocalPosition().y, 0.5f);   // no direction yet between the bounds
    EXPECT_GE(highest, 1.0f);
    // The direction changes once a bound has been reached or passed, so the item may overshoot by
    // a step or so.
    EXPECT_LE(highest, 1.0f + 2 * kDt);
    EXPECT_GE(lowest, -2 * kDt);
    EXPECT_TRUE(turnedDown);
    // A speedRotation of 0.9 turns the item 90 degrees per second, which gives 270 degrees after 3
    // s.
    EXPECT_NEAR(Item("Spin").LocalEulerAngles().y, std::fmod(150 * kDt * 90.0f, 360.0f), 0.05f);
    EXPECT_EQ(Item("Board").LocalPosition().y, 0.0f);   // facing only: neither bobs nor spins

    const Vector3 firstCamera = Find("Rig/VehicleCamera")->GetTransform().Position();
    EXPECT_TRUE(Faces(Item("Board"), firstCamera));

    // Switch to the interior camera, which becomes the main camera.
    VRGame::Instance->ChengeCameraState();
    Step(2);
    EXPECT_TRUE(Faces(Item("Board"), firstCamera));
    // After the switch the gate's sign follows the new main camera, while the item above still
    // faces the one it found on its first tick.
    EXPECT_TRUE(Faces(Find("City/Checkpoint1/Sign")->GetTransform(), Vector3(0, 10, 100)));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PickUpTest, CheckpointReportsThePlayerCarOnly) {
    Json level = BaseLevel();
    Patch(level, "Game", "VRGame", {{"gameType", "Checkpoints"}, {"isIncraseTimer", true}});
    // The gates in the base level have no collider, so the two used here get a trigger. The third
    // is not reached.
    for (const char* gate : {"City/Checkpoint1", "City/Checkpoint2"})
        Obj(level, gate)["components"].push_back({{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 3}});
    // An AI car waits inside the second gate.
    level.push_back(Json::parse(R"({"name": "AICar", "tag": "AICars", "position": [0, 0, 100],
        "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [2, 1, 4]}]})"));
    VRGame& game = LoadLevel(level);
    Play();
    Step();
    Find("Car")->GetComponent<Rigidbody>()->Teleport(Vector3(0, 0, 50), Quaternion(1, 0, 0, 0));
    Step(2);
    EXPECT_EQ(Currency(), 100);
    EXPECT_EQ(game.nextCheckpointIndex, 1);
    EXPECT_FALSE(ActiveSelf("City/Checkpoint1"));
    EXPECT_TRUE(ActiveSelf("City/Checkpoint2"));
    // A report from the AI car would pay another 100 and move the index to 2.
    Step(3);   // the AI car is inside the now active second gate
    EXPECT_EQ(Currency(), 100);
    EXPECT_EQ(game.nextCheckpointIndex, 1);
    EXPECT_EQ(Errors(), 0);
}
