#pragma once
// The ghost of the level's best run in the checkpoint game. During a run it writes down the
// player's car pose every frame, by the game clock; when the run ends at the last gate with a
// time that beats the record (or ties its whole seconds and beats the saved run's exact time),
// the run is kept in the save store under `Key`. In later runs a see-through copy of the car's
// visuals (every mesh renderer it shows, none of its colliders or bodies) drives the kept run
// alongside, as long as the "Ghost" setting is on. A saved run that cannot be read is ignored
// with one warning.
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/ghost/GhostRun.h"

namespace dt {

class VRGame;

class Ghost : public Behaviour {
public:
    std::string Key;       // store key of the kept run (required)
    float opacity = 0.35f; // how much of the car's colour the ghost keeps, 0..1

    static void Describe(TypeBuilder<Ghost>& type);
    void Update() override;

    bool Recording() const { return running_; }
    const GhostRun& Run() const { return run_; }
    // The kept run read at the start of this run (nullopt: none, or it was damaged).
    const std::optional<GhostRun>& Best() const { return best_; }

private:
    void Begin(const VRGame& game);
    void End(const VRGame& game);
    void BuildCar(const SceneObject& car, const SceneObject* arrow);

    bool running_ = false;
    GhostRun run_;                 // this run so far
    std::optional<GhostRun> best_; // the kept run it races
    int32_t record_ = 0;           // the level's record when the run began (0: none)
    Ref<SceneObject> car_;         // the ghost's car, while there is one
};

} // namespace dt
