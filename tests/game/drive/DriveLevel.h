#pragma once
// A small driving level for the drive tests: the game, records, economy, sound manager,
// selection screen and HUD, a shared car with two interior views and one body, a camera rig,
// the city with an arrow and three checkpoint gates. Tests patch the designer data of any
// component before loading it, and press the real play button.
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "game/drive/VRGame.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScriptedDrive.h"

namespace dt::test {

// Counts its frames: shows that the loop goes on after another behaviour faulted.
class UpdateCounter : public Behaviour {
public:
    int32_t updates = 0;
    static void Describe(TypeBuilder<UpdateCounter>& type);
    void Update() override { ++updates; }
};

class DriveTest : public EngineTest {
public:   // table-driven cases call these from lambdas
    static constexpr float kDt = 0.02f;   // one physics step per frame

    DriveTest();
    ~DriveTest() override;

    // The level's objects array.
    static Json BaseLevel();
    // The definition of the object at `path` ("UI/HUD/Fuel") in `level`.
    static Json& Obj(Json& level, const std::string& path);
    // The definition of the component `type` on the object at `path` in `level`.
    static Json& Comp(Json& level, const std::string& path, const std::string& type);
    // Merges `patch` into a component definition; a null value removes the field.
    static void Patch(Json& level, const std::string& path, const std::string& type, const Json& patch);

    // A pick-up (with its spawner) at `position`, to add to a level.
    static Json PickUp(const std::string& name, const Json& position, const Json& itemPatch = Json::object());

    // Loads the level, gives the countdown its four pictures and the pick-ups without
    // pictures three (unless `giveItemPictures` is cleared), and runs the first frame: the
    // selection screen. LoadGame patches VRGame in the base level first.
    VRGame& LoadLevel(const Json& level);
    VRGame& LoadGame(const Json& gamePatch);

    void Click(const std::string& path);
    void Play() { Click("UI/Select/Play"); }
    void Right() { Click("UI/Select/Right"); }
    void Step(int n = 1) { Frames(n, kDt); }

    VRGame& Game() { return *VRGame::Instance; }
    std::string Text(const std::string& path);
    bool Active(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
    bool ActiveSelf(const std::string& path) { return Find(path)->ActiveSelf(); }
    int Played(const std::string& clip) { return AudioSystem::Get().TimesPlayed(clip); }
    int32_t Currency();
    void SetSpeed(float metresPerSecond);

    std::shared_ptr<Sprite> pictures[4];
    bool giveItemPictures = true;
};

} // namespace dt::test
