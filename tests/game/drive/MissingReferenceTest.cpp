/*
 * Runs a table of levels that each lack one piece of designer data, and checks how the engine
 * reports it. For each case the loop builds a fresh engine, edits the base level, loads it, and
 * performs the action that needs the missing piece. It then expects a single error line with the
 * right text, and uses the frame counter in the level to show that later frames still run.
 */
#include <functional>

#include "engine/core/Time.h"
#include "tests/game/drive/DriveLevel.h"

using namespace dt;
using namespace dt::test;

namespace {

class MissingReferenceTest : public DriveTest {
public:
    int Updates() { return Find("Counter")->GetComponent<UpdateCounter>()->updates; }
};

// `edit` changes the JSON before the load, while `act` runs after the load and its first frame. A
// fault that already shows on creation or in Start therefore needs no action.
struct Case {
    const char* name;
    std::function<void(Json& level)> edit;
    std::function<void(MissingReferenceTest& t)> act;   // runs the operation that meets the fault
    const char* line;                                   // the one error line, or a part of it
};

} // namespace

// Each case leaves one required piece of designer data unset. The operation that needs it logs
// one error line naming the class, the object and the field, and the frame loop goes on.
TEST_F(MissingReferenceTest, EachFaultLogsOneLineAndTheLoopGoesOn) {
    // The patch is captured by value because the returned function runs later, in the loop below,
    // when the argument is gone.
    auto game = [](Json patch) { return [patch](Json& l) { Patch(l, "Game", "VRGame", patch); }; };
    // Puts the item where the car stands, so playing is enough to trigger it. The item must be
    // added before Patch can find its spawner by path.
    auto withItem = [](Json itemPatch, Json spawnPatch = Json::object()) {
        return [itemPatch, spawnPatch](Json& l) {
            Obj(l, "PickUps")["children"].push_back(PickUp("Spawner", {0, 0, 0}, itemPatch));
            Patch(l, "PickUps/Spawner", "PickUpItemsSpawn", spawnPatch);
        };
    };
    // The click runs VRSelect.Load and the step runs the first game frame after it, so this covers
    // faults in either.
    auto play = [](MissingReferenceTest& t) {
        t.Play();
        t.Step();
    };
    auto none = [](MissingReferenceTest&) {};

    // The line names the operation that was entered, which need not belong to the class that owns
    // the field: scene3D is a VRGame field, but VRSelect.Load reports it, so both appear. For
    // viewsCarInside, Right selects vehicle 1 while the list has just entry 0. For itemModel, a
    // respawn time of 0 makes the respawn due within the two steps.
    const Case cases[] = {
        {"scene3D", game({{"scene3D", nullptr}}), play,
         "VRSelect.Load on 'UI': field 'scene3D' of VRGame on 'Game' is not set"},
        {"viewsCarInside too short", game({{"viewsCarInside", {"@Car/Inside0"}}}),
         [](MissingReferenceTest& t) { t.Right(); t.Play(); },
         "VRSelect.Load on 'UI': field 'viewsCarInside' has no entry 1 (size 1)"},
        {"fuelSlider", game({{"gameType", "LimitedFuel"}, {"fuelSlider", nullptr}}), play,
         "VRGame.Update on 'Game': field 'fuelSlider' is not set"},
        {"timerDecreaseLabel", game({{"timerDecreaseLabel", nullptr}}), play,
         "VRGame.Update on 'Game': field 'timerDecreaseLabel' is not set"},
        {"empty checkpoints", game({{"gameType", "Checkpoints"}, {"isIncraseTimer", true}, {"checkpoints", Json::array()}}),
         play, "VRGame.Update on 'Game': field 'nextCheckpoint' is not set"},
        {"countdownSprite", game({{"isCountdown", true}, {"timerCountdown", 3}, {"countdownSprite", nullptr}}), play,
         "VRGame.Update on 'Game': field 'countdownSprite' is not set"},
        {"startEngine", game({{"is2dMode", true}, {"startEngine", nullptr}}),
         [](MissingReferenceTest& t) { t.Play(); t.Click("UI/HUD/Key"); },
         "VRGame.Engine on 'Game': field 'startEngine' is not set"},
        {"currentScoreLabel", [](Json& l) { Patch(l, "Records", "BestScore", {{"currentScoreLabel", nullptr}}); }, play,
         "VRGame.Update on 'Game': field 'currentScoreLabel' of BestScore on 'Records' is not set"},
        {"Key", [](Json& l) { Patch(l, "Records", "BestScore", {{"Key", nullptr}}); }, none,
         "BestScore.OnCreate on 'Records': field 'Key' is not set"},
        {"ItemSpawn", withItem({{"ItemSpawn", nullptr}}), play,
         "PickUpItem.OnTriggerEnter on 'PickUps/Spawner/Item': field 'ItemSpawn' is not set"},
        {"itemSprite", withItem({{"itemSprite", nullptr}}), none,
         "PickUpItem.Start on 'PickUps/Spawner/Item': field 'itemSprite' is not set"},
        {"pickUpItemViews", withItem({}), none,
         "PickUpItem.Start on 'PickUps/Spawner/Item': field 'pickUpItemViews' is empty"},
        {"itemModel", withItem({}, {{"itemModel", nullptr}, {"timeToRespawn", 0}}),
         [](MissingReferenceTest& t) { t.Play(); t.Step(2); },
         "PickUpItemsSpawn.Update on 'PickUps/Spawner': field 'itemModel' is not set"},
        {"billBoardObject",
         [](Json& l) {
             // The first gate is active and updating in a checkpoint game. The clock has to count
             // up, since one that counts down would start at 0 and end the game on its first step.
             Patch(l, "Game", "VRGame", {{"gameType", "Checkpoints"}, {"isIncraseTimer", true}});
             Patch(l, "City/Checkpoint1", "Checkpoint", {{"billBoardObject", nullptr}});
         },
         play, "Checkpoint.Update on 'City/Checkpoint1': field 'billBoardObject' is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        Statics::ResetAll();
        Log::Clear();
        engine = std::make_unique<Engine>();
        // This depends on the case name in the table, so renaming that case would fill the list
        // again and the expected error would not come.
        giveItemPictures = std::string(c.name) != "pickUpItemViews";
        Json level = BaseLevel();
        c.edit(level);
        LoadLevel(level);
        c.act(*this);
        // The first check rules out a repeated or additional error, the second that the one error
        // is a different one.
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Errors(c.line), 1);
        const int updates = Updates();
        // Cases that never press play are still frozen behind the selection screen, so time is set
        // running for the check. The errors are not counted again after these steps, so a fault
        // that comes back in every Update does not fail the case.
        Time::SetTimeScale(1);
        Step(2);   // the loop goes on
        EXPECT_EQ(Updates(), updates + 2);
    }
}
