/*
 * Keeps a route stocked with AI cars. Start takes the Traffic holder and turns the route idle on a
 * setup fault; Update then runs the pause timer and the spawn check while the holder is enabled.
 * The two meet in startTimer, which SpawnItem sets and UpdateDelayTimer clears. The length of
 * itemList is measured against itemPerRoute, so a full route spawns again only after RemoveItem
 * frees a place.
 */
#include "game/traffic/WaypointRoute.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/stock/WaypointCircuit.h"
#include "engine/stock/WaypointFollower.h"
#include "engine/core/DesignerData.h"
#include "game/traffic/Traffic.h"

namespace dt {

void WaypointRoute::Describe(TypeBuilder<WaypointRoute>& type) {
    type.Field("spawnPoints", &WaypointRoute::spawnPoints, RequiredNonEmpty)
        .Field("itemPerRoute", &WaypointRoute::itemPerRoute)
        .Field("itemSpawnDelay", &WaypointRoute::itemSpawnDelay)
        .Field("itemList", &WaypointRoute::itemList)
        .Field("startTimer", &WaypointRoute::startTimer)
        .Field("currentTimer", &WaypointRoute::currentTimer);
}
DT_REGISTER_COMPONENT(WaypointRoute)

void WaypointRoute::OnCreate() { currentCircuit = GetComponent<WaypointCircuit>(); }

void WaypointRoute::Start() {
    gs = Traffic::Instance;
    // A route that could never spawn says so once, here, instead of faulting every frame.
    if (!gs) {
        // This must be set before the throw, which leaves the function; otherwise Update would go
        // on with an empty holder.
        idle_ = true;
        throw ConfigurationFault("no Traffic holder in the scene (Traffic.Instance is empty); the route spawns no cars");
    }
    if (spawnPoints.empty()) {
        idle_ = true;
        throw ConfigurationFault("field 'spawnPoints' is empty (at least one spawn point); the route spawns no cars");
    }
}

void WaypointRoute::Update() {
    if (idle_) return;
    if (!gs) {
        idle_ = true;
        throw ConfigurationFault("the Traffic holder is gone; the route spawns no more cars");
    }
    if (!gs->isEnable) return;
    // The timer goes first, so the frame that ends a pause can also spawn. With the defaults,
    // three cars come at about 0, 5 and 10 s.
    UpdateDelayTimer();
    CheckForSpawn();
}

void WaypointRoute::UpdateDelayTimer() {
    if (!startTimer) return;
    currentTimer += Time::DeltaTime();
    if (currentTimer >= itemSpawnDelay) {
        currentTimer = 0.0f;
        startTimer = false;
    }
}

void WaypointRoute::CheckForSpawn() {
    // Traffic reports an unusable template list itself, once.
    if (!startTimer && static_cast<long long>(itemList.size()) < itemPerRoute && gs->HasBotPrefabs()) SpawnItem();
}

void WaypointRoute::SpawnItem() {
    // Every way out below starts the pause, so a faulty spawn is retried after it, not every frame.
    startTimer = true;
    const int32_t count = static_cast<int32_t>(std::min<size_t>(spawnPoints.size(), INT32_MAX));
    const int32_t index = Random::Range(0, count);
    Transform* point = At(spawnPoints, index, "spawnPoints").Get();
    // The template is drawn before the point is tested, so an unset point uses up as many random
    // numbers as a good one.
    const SpawnTemplate& prefab = gs->GetRandomBotPrefab();
    if (!point) {
        ReportOnce(fmt::format("field 'spawnPoints' entry {} is not set (a transform)", index));
        return;
    }
    Engine& engine = Object().GetEngine();
    SceneObject* car = engine.Instantiate(prefab, point->Position(), point->Rotation());
    if (!car) {
        ReportOnce("template '$" + prefab.name + "' of Traffic.botsPrefabs could not be built");
        return;
    }
    // On an object without a circuit the car is kept as it was built, with or without a follower.
    if (currentCircuit) {
        auto* follower = car->GetComponent<WaypointFollower>();
        if (!follower) {
            // A car that cannot follow the route would stand in the road: it is not kept.
            engine.DestroyImmediate(car);
            ReportOnce("template '$" + prefab.name +
                       "' of Traffic.botsPrefabs has no WaypointFollower on its root; its cars are not spawned");
            return;
        }
        follower->SetCircuit(currentCircuit.Get());
    }
    itemList.emplace_back(car);
}

void WaypointRoute::RemoveItem(SceneObject* item) {
    // An item that is not in the list is still destroyed below. A null item erases the first entry
    // whose reference is empty, if there is one, and destroys nothing.
    auto it = std::find_if(itemList.begin(), itemList.end(), [item](const Ref<SceneObject>& r) { return r.Get() == item; });
    if (it != itemList.end()) itemList.erase(it);
    if (item) Object().GetEngine().Destroy(item);
}

void WaypointRoute::ReportOnce(const std::string& what) {
    // insert reports true only for a text not yet in the set, so two different faults are each
    // logged once.
    if (reported_.insert(what).second)
        Log::Error(fmt::format("{}.SpawnItem on '{}': {}", TypeName(), Path(), what));
}

} // namespace dt
