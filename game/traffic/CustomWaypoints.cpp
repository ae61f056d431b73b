/*
 * Builds one numbered chain of waypoint copies out of several groups. CollectWaypoints first runs
 * the other two operations, so each run begins with its sources shown and the old copies gone.
 * listWaypoints carries the copies from one run to the next, and ClearWaypoints destroys exactly
 * those.
 */
#include "game/traffic/CustomWaypoints.h"

#include <string>

#include "engine/core/Engine.h"
#include "game/traffic/WaypointParent.h"

namespace dt {

void CustomWaypoints::Describe(TypeBuilder<CustomWaypoints>& type) {
    type.Field("listWaypointParents", &CustomWaypoints::listWaypointParents)
        .Field("listWaypoints", &CustomWaypoints::listWaypoints);
    type.Operation("CollectWaypoints", &CustomWaypoints::CollectWaypoints)
        .Operation("ShowWaypoints", &CustomWaypoints::ShowWaypoints)
        .Operation("ClearWaypoints", &CustomWaypoints::ClearWaypoints);
}
DT_REGISTER_COMPONENT(CustomWaypoints)

namespace {
WaypointParent& GroupOf(Ref<SceneObject>& entry) {
    auto* group = entry->GetComponent<WaypointParent>();
    if (!group) throw std::runtime_error("'" + entry->Path() + "' has no WaypointParent");
    return *group;
}
} // namespace

void CustomWaypoints::ShowWaypoints() {
    for (auto& entry : listWaypointParents)
        for (auto& point : GroupOf(entry).waypoints) point->SetActive(true);
}

void CustomWaypoints::ClearWaypoints() {
    Engine& engine = Object().GetEngine();
    for (auto& copy : listWaypoints)
        if (SceneObject* o = copy.Get()) engine.DestroyImmediate(o);
    listWaypoints.clear();
}

void CustomWaypoints::CollectWaypoints() {
    // This also looks up every group, so an entry without a WaypointParent throws here, before the
    // old copies are destroyed.
    ShowWaypoints();
    ClearWaypoints();
    Engine& engine = Object().GetEngine();
    // Numbering runs on across groups: groups of 3 and 2 points give the names 1 to 5.
    int counter = 0;
    auto take = [&](Ref<SceneObject>& source) {
        SceneObject& point = *source;
        SceneObject* copy = engine.Instantiate(point, point.GetTransform().Position(), Quaternion(1, 0, 0, 0));
        copy->SetName(std::to_string(++counter));
        copy->GetTransform().SetParent(&GetTransform(), true);
        listWaypoints.emplace_back(copy);
        point.SetActive(false);
    };
    for (auto& entry : listWaypointParents) {
        WaypointParent& group = GroupOf(entry);
        // The count is signed so that the downward loop can end at -1; an unsigned index would
        // wrap round at 0 and never fail the test.
        const long long n = static_cast<long long>(group.waypoints.size());
        if (group.inverse)
            for (long long i = n - 1; i >= 0; --i) take(At(group.waypoints, i));
        else
            for (long long i = 0; i < n; ++i) take(At(group.waypoints, i));
    }
}

} // namespace dt
