#pragma once
// A route of AI cars on the waypoint circuit of its own object: it keeps up to itemPerRoute cars
// alive, each created at a random spawn point from a random template of the Traffic holder, with
// a pause of itemSpawnDelay seconds of game time after every spawn. It counts the cars it created
// and did not remove with RemoveItem, living or not.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Traffic;
class WaypointCircuit;

class WaypointRoute : public Behaviour {
public:
    std::vector<Ref<Transform>> spawnPoints;   // where new cars appear, at least one
    int32_t itemPerRoute = 3;                  // cars the route fills up to
    float itemSpawnDelay = 5.0f;               // s of game time after each spawn
    std::vector<Ref<SceneObject>> itemList;    // cars created and not removed

    static void Describe(TypeBuilder<WaypointRoute>& type);
    void OnCreate() override;
    void Start() override;
    void Update() override;

    // Takes `item` out of itemList and destroys it; the place is filled again after the pause.
    void RemoveItem(SceneObject* item);

    bool startTimer = false;     // a pause is running
    float currentTimer = 0.0f;   // s counted in the running pause

private:
    void UpdateDelayTimer();
    void CheckForSpawn();
    void SpawnItem();
    // Logs a designer fault of this route once (later repeats are silent).
    void ReportOnce(const std::string& what);

    Ref<WaypointCircuit> currentCircuit;
    Ref<Traffic> gs;
    bool idle_ = false;   // a fault found on the first tick: the route spawns nothing
    std::set<std::string> reported_;
};

} // namespace dt
