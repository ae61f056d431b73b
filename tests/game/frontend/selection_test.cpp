// Menu and VRSelect carousels and screens, the play button into the driving game, the controls
// dialog and the settings holder across scene loads.
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "game/drive/VRGame.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/Menu.h"
#include "game/frontend/VRSelect.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Cards "Cards/C0".."Cards/C<n-1>", all inactive in the scene.
std::string Cards(int n, std::string& refs) {
    // Card objects and references are built in the same loop so both lists keep the same order;
    // the position in selectItems or Modes is then the number in the card's name.
    std::string children;
    for (int i = 0; i < n; ++i) {
        children += std::string(i ? ", " : "") + R"({"name": "C)" + std::to_string(i) + R"(", "active": false})";
        // refs is appended to and never cleared, so the caller passes an empty string. The result
        // has no brackets: for n = 2 it is "@Cards/C0", "@Cards/C1", quotes included, and the
        // caller wraps it in [ ].
        refs += std::string(i ? ", " : "") + "\"@Cards/C" + std::to_string(i) + "\"";
    }
    return R"({"name": "Cards", "children": [)" + children + "]}";
}

// The selection screens of a level, with an optional driving game.
std::string SelectScene(int cards, const std::string& selectExtra = "", const std::string& more = "") {
    std::string refs;
    const std::string cardObjects = Cards(cards, refs);
    // Both optional pieces are spliced in as raw JSON and must bring their own leading comma.
    // selectExtra lands inside the VRSelect component, after selectItems; more lands after the
    // Showroom object, at the top level of the scene.
    return "[" + cardObjects + R"(,
      {"name": "UI", "components": [{"type": "VRSelect", "selectContainer": "@UI/Select", "gameContainer": "@UI/HUD",
          "endGameContainer": "@UI/EndGame", "ControlsChooser": "@UI/Controls", "DDDSelect": "@Showroom",
          "selectItems": [)" + refs + "]" + selectExtra + R"(}],
       "children": [{"name": "Select", "active": false, "children": [{"name": "Play", "components": [
                        {"type": "Button", "onClick": [{"target": "@UI:VRSelect", "call": "Load"}]}]}]},
                    {"name": "HUD"}, {"name": "EndGame"}, {"name": "Controls"}]},
      {"name": "Showroom"})" + more + "]";
}

// A free-driving game on a shared car with two bodies, ready to be opened.
const char* kDrivingGame = R"(,
      {"name": "Car", "components": [{"type": "VehicleController"}],
       "children": [{"name": "Body0", "active": false}, {"name": "Body1", "active": false},
                    {"name": "View0", "active": false}, {"name": "View1", "active": false}]},
      {"name": "Rig", "components": [{"type": "FollowCamera"}], "children": [{"name": "Cam"}, {"name": "Inside"}]},
      {"name": "City", "active": false},
      {"name": "Game", "components": [{"type": "VRGame", "gameType": "None", "isOneCarController": true,
          "carDummy": "@Car", "bodies": ["@Car/Body0", "@Car/Body1"], "viewsCarInside": ["@Car/View0", "@Car/View1"],
          "carInside": "@Car/View0", "vehicleCamera": "@Rig/Cam", "insideCamera": "@Rig/Inside", "scene3D": "@City"}]})";

// Lookup helpers shared by the tests below. Paths must name objects of the loaded scene, because
// the result of Find is used without a null check.
class SelectionTest : public EngineTest {
protected:
    bool Active(const std::string& path) { return Find(path)->ActiveSelf(); }
    // Index of the only active card, or -1 when not exactly one is active.
    int ShownCard(int n) {
        int shown = -1;
        for (int i = 0; i < n; ++i)
            if (Active("Cards/C" + std::to_string(i))) {
                // A second active card makes the answer -1 at once. With C0 and C2 active, shown
                // is 0 when i reaches 2, so a carousel that forgets to hide the old card fails the
                // test.
                if (shown != -1) return -1;
                shown = i;
            }
        return shown;
    }
};

} // namespace

TEST_F(SelectionTest, CarouselsWrapAroundBothWays) {
    struct Step { const char* op; int shown; };
    struct Case { int cards; std::vector<Step> steps; };
    // Each step gives the card expected after it, and the position carries over from step to step.
    // With three cards, left from 0 wraps to 2, then 1; right gives 2, wraps to 0, then 1. A
    // single card has to stay shown whichever way it is switched.
    const Case cases[] = {
        {1, {{"SwitchRight", 0}, {"SwitchLeft", 0}, {"SwitchLeft", 0}}},
        {3, {{"SwitchLeft", 2}, {"SwitchLeft", 1}, {"SwitchRight", 2}, {"SwitchRight", 0}, {"SwitchRight", 1}}},
    };
    // Both carousels answer to the same operation names, so one table drives them through the
    // by-name lookup.
    for (const char* type : {"Menu", "VRSelect"}) {
        for (const Case& c : cases) {
            if (std::string(type) == "Menu") {
                std::string refs;
                const std::string cards = Cards(c.cards, refs);
                // The two level containers can be the same object here because Play, which swaps
                // them, is not called in this test.
                LoadScene("[" + cards + R"(, {"name": "UI", "components": [{"type": "Menu", "ChooseLevel": "@Cards",
                           "MenuLevel": "@Cards", "Modes": [)" + refs + "]}]}]");
            } else {
                LoadScene(SelectScene(c.cards));
            }
            Frames(1);
            Component* carousel = Find("UI")->FindComponent(type);
            // The cards are inactive in the scene text, so a shown card 0 can only be the
            // component's doing.
            EXPECT_EQ(ShownCard(c.cards), 0) << type << ": card 0 is shown on creation";
            for (const Step& s : c.steps) {
                // The assertion leaves the test at once, since later steps count on this one
                // having moved the carousel.
                ASSERT_TRUE(Engine::CallOperation(*carousel, s.op));
                EXPECT_EQ(ShownCard(c.cards), s.shown) << type << " with " << c.cards << " cards after " << s.op;
            }
            // The next case reuses the names "UI" and "Cards/C0", so the old scene goes away
            // first, with a frame run before the next load.
            engine->ClearScene();
            Frames(1);
        }
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SelectionTest, MenuPlaySwapsTheMainMenuForTheLevelChoice) {
    LoadScene(R"([{"name": "Main", "children": [{"name": "Mode"}]}, {"name": "Levels", "active": false},
                  {"name": "Menu", "components": [{"type": "Menu", "ChooseLevel": "@Levels", "MenuLevel": "@Main",
                                                   "Modes": ["@Main/Mode"]}]}])");
    // No frame has run since the load, so Play has to work before the menu's first tick.
    ASSERT_TRUE(Engine::CallOperation(*Find("Menu")->GetComponent<Menu>(), "Play"));
    EXPECT_TRUE(Active("Levels"));
    EXPECT_FALSE(Active("Main"));
}

TEST_F(SelectionTest, ScreensOfALevelFromSelectionToEndOfGame) {
    LoadScene(SelectScene(2));
    // Instance is read before the first frame, which requires loading the scene to have set it
    // already.
    VRSelect& select = *VRSelect::Instance;
    Frames(1);   // first tick: the selection screen, nothing else
    EXPECT_TRUE(Active("UI/Select"));
    EXPECT_FALSE(Active("UI/HUD"));
    EXPECT_FALSE(Active("UI/EndGame"));
    EXPECT_FALSE(Active("UI/Controls"));

    select.ShowControlsChooser();
    EXPECT_TRUE(Active("UI/Controls"));
    // Going back to the selection also closes the controls dialog, without a separate close call.
    select.ShowSelect();
    EXPECT_FALSE(Active("UI/Controls"));

    select.CloseSelect();
    EXPECT_FALSE(Active("UI/Select"));
    EXPECT_TRUE(Active("UI/HUD"));
    // The showroom lies outside the UI object, so leaving the selection has to hide it separately.
    EXPECT_FALSE(Active("Showroom"));

    for (int i = 0; i < 3; ++i) {   // every frame, as a game over may call it
        // Repeated calls must give the same screens as the first, and the frame in between shows
        // that a tick does not bring the HUD back.
        select.ShowEndGame();
        Frames(1);
        EXPECT_TRUE(Active("UI/EndGame"));
        EXPECT_FALSE(Active("UI/HUD"));
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SelectionTest, PlayOpensTheDrivingGameWithTheCardShownThenShowsTheHud) {
    LoadScene(SelectScene(2, "", kDrivingGame));
    Frames(1);
    // Moves from card 0 to card 1, so that a game opened with a default index of 0 would show the
    // wrong body.
    VRSelect::Instance->SwitchRight();
    // The click runs its operation before returning: the checks below run no frame, so opening the
    // game and swapping the screens both happen inside it.
    Find("UI/Select/Play")->GetComponent<Button>()->Click();

    EXPECT_TRUE(Active("Car/Body1"));   // vehicle index 1 reached the game
    EXPECT_FALSE(Active("Car/Body0"));
    EXPECT_TRUE(VRGame::Instance->isStart);
    // Creating a VRGame freezes time, so a scale of 1 shows that opening the game released it.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Active("UI/Select"));
    EXPECT_FALSE(Active("Showroom"));
    EXPECT_TRUE(Active("UI/HUD"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SelectionTest, PlayInATaxiLevelWithoutATaxiGameNeverTouchesTheDrivingGame) {
    // The "New" flag makes Load look for a taxi game. The scene holds only a VRGame, so Load must
    // stop with an error instead of falling back to it.
    LoadScene(SelectScene(2, R"(, "New": true)", kDrivingGame));
    Frames(1);
    Find("UI/Select/Play")->GetComponent<Button>()->Click();
    // The total and the count by prefix are both 1, so the expected line is the only error.
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Errors("VRSelect.Load on 'UI'"), 1);
    EXPECT_FALSE(VRGame::Instance->isStart);   // the driving game is never touched
    // Still the freeze set when the VRGame was created.
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Active("UI/Select"));
    EXPECT_FALSE(Active("UI/HUD"));
}

TEST_F(SelectionTest, PlayWhoseGameFailsToOpenKeepsTheSelectionScreen) {
    // A driving game without its cameras faults in Open; the screens are not swapped.
    LoadScene(SelectScene(1, "", R"(, {"name": "Game", "components": [{"type": "VRGame"}]})"));
    Frames(1);
    Find("UI/Select/Play")->GetComponent<Button>()->Click();
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Errors("VRGame.Load"), 0);   // the fault is reported for the button's operation
    EXPECT_EQ(Errors("VRSelect.Load on 'UI'"), 1);
    // Load must open the game before it swaps the screens; in the opposite order this fault would
    // leave the HUD up with no running game.
    EXPECT_TRUE(Active("UI/Select"));
    EXPECT_FALSE(Active("UI/HUD"));
}

TEST_F(SelectionTest, ControlsDialogSetsTheSettingOnlyAndLeavesTheOnScreenControls) {
    // The HUD starts with Touch on and Tilt off, and its GameUIController has a SelectAcceleration
    // of its own that swaps them. The operations called here belong to the ControlsChooser, which
    // must leave that pair alone.
    LoadScene(R"([{"name": "Settings", "components": [{"type": "GameSettings"}]},
                  {"name": "Dialog", "active": false},
                  {"name": "Chooser", "components": [{"type": "ControlsChooser", "controlsContainer": "@Dialog"}]},
                  {"name": "HUD", "components": [{"type": "GameUIController", "controlsContainer": "@HUD/Controls",
                      "accelerometerControls": "@HUD/Tilt", "simpleControls": "@HUD/Touch"}],
                   "children": [{"name": "Controls"}, {"name": "Tilt", "active": false}, {"name": "Touch"}]}])");
    Component& chooser = *Find("Chooser")->FindComponent("ControlsChooser");
    ASSERT_TRUE(Engine::CallOperation(chooser, "OpenControlsChooser"));
    EXPECT_TRUE(Active("Dialog"));
    ASSERT_TRUE(Engine::CallOperation(chooser, "SelectAcceleration"));
    EXPECT_EQ(GameSettings::Instance->controlsType, ControlsType::Accelerometer);
    EXPECT_TRUE(Active("Dialog"));   // picking does not close the dialog
    EXPECT_TRUE(Active("HUD/Touch"));
    EXPECT_FALSE(Active("HUD/Tilt"));
    ASSERT_TRUE(Engine::CallOperation(chooser, "SelectSimpleControls"));
    EXPECT_EQ(GameSettings::Instance->controlsType, ControlsType::Simple);
    ASSERT_TRUE(Engine::CallOperation(chooser, "CloseControlsChooser"));
    EXPECT_FALSE(Active("Dialog"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SelectionTest, SettingsSurviveASecondSceneThatBringsADuplicate) {
    LoadScene(R"([{"name": "Settings", "components": [{"type": "GameSettings", "selectedCar": 4}]}])");
    // The raw pointer is kept to compare identity after the next load; it stays valid only because
    // the holder's object outlives ClearScene.
    GameSettings* first = GameSettings::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->selectedCar, 0);   // reset on creation
    // Both values differ from those a fresh holder would have, so the checks after the reload can
    // tell survival from a reset.
    first->controlsType = ControlsType::Accelerometer;
    first->selectedCar = 2;

    engine->ClearScene();
    // If this second holder took over, controlsType would read Simple and selectedCar 0.
    LoadScene(R"([{"name": "Settings", "components": [{"type": "GameSettings", "controlsType": "Simple"}]},
                  {"name": "Other"}])");
    // Gives the duplicate's destruction a frame to finish before the roots are counted.
    Frames(1);
    EXPECT_EQ(GameSettings::Instance.Get(), first);
    EXPECT_EQ(first->controlsType, ControlsType::Accelerometer);
    EXPECT_EQ(first->selectedCar, 2);
    int settingsObjects = 0;
    // The comparison adds 1 for each root that carries the settings, the kept one included.
    for (SceneObject* root : engine->Roots()) settingsObjects += root->GetComponent<GameSettings>() != nullptr;
    EXPECT_EQ(settingsObjects, 1);   // the duplicate destroyed its own object
    // Only the duplicate's object goes; the rest of its scene stays.
    EXPECT_NE(Find("Other"), nullptr);

    // Without dontDestroy a holder simply takes over and is not kept.
    LoadScene(R"([{"name": "Local", "components": [{"type": "GameSettings", "dontDestroy": false}]}])");
    // The scene was not cleared first, so the earlier holder still exists and is still marked as
    // kept while Instance points to the new one.
    EXPECT_EQ(GameSettings::Instance.Get(), Find("Local")->GetComponent<GameSettings>());
    EXPECT_FALSE(engine->IsKeptAcrossLoads(Find("Local")));
    EXPECT_TRUE(engine->IsKeptAcrossLoads(&first->Object()));
    EXPECT_EQ(Errors(), 0);
}
