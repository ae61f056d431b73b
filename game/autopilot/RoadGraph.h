#pragma once
// The roads as a graph for the autopilot: points every few metres along each traffic circuit
// and each lane of the level's road network (RoadLanes), each leading to the next one in its
// direction (so a path keeps to the lane that runs its way) and to points of other circuits
// and lanes close by (where they cross or run side by side). Path finds the shortest way
// between two places.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

class WaypointCircuit;

class RoadGraph {
public:
    // `lanes`: straight stretches as consecutive pairs [from0, to0, from1, to1, ...].
    void Build(const std::vector<const WaypointCircuit*>& circuits, const std::vector<Vector3>& lanes = {},
               float spacing = 6.0f, float link = 8.0f);
    bool Empty() const { return nodes_.empty(); }
    // Whether the car can drive straight from where it is to a road point (nothing solid between).
    using Reachable = std::function<bool(Vector3 point)>;
    // The nearest point; with a heading, the nearest whose lane runs that way, that lies no more
    // than a few metres behind `p` and that `reachable` accepts, else the nearest of all (-1
    // when empty).
    int Nearest(Vector3 p, const Vector3* heading = nullptr, const Reachable& reachable = nullptr) const;
    // Road points from near `from` (driving along `heading`) to near `to`, in order; empty when
    // there is no way. Turning round in the road (onto the lane the other way, where the car is
    // or further on) counts as a stretch of driving, so the path takes it only where it saves
    // going round a block.
    std::vector<Vector3> Path(Vector3 from, Vector3 heading, Vector3 to, const Reachable& reachable = nullptr) const;
    const std::vector<Vector3>& Nodes() const { return nodes_; }

private:
    std::vector<Vector3> nodes_;
    std::vector<Vector3> directions_;
    std::vector<std::vector<int>> links_;
};

} // namespace dt
