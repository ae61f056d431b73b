#include "game/autopilot/RoadGraph.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>

#include "engine/stock/WaypointCircuit.h"

namespace dt {
namespace {
constexpr float kTurnRoundCost = 60.0f;   // m of driving that a turn in the road is worth
constexpr float kBehind = 3.0f;           // m behind the car that a start point may lie

float Flat(Vector3 a, Vector3 b) {
    a.y = b.y = 0.0f;
    return glm::length(a - b);
}
} // namespace

void RoadGraph::Build(const std::vector<const WaypointCircuit*>& circuits, const std::vector<Vector3>& lanes, float spacing,
                      float link) {
    nodes_.clear();
    directions_.clear();
    links_.clear();
    std::vector<int> circuitOf;
    for (size_t c = 0; c < circuits.size(); ++c) {
        const WaypointCircuit& w = *circuits[c];
        if (w.PointCount() < 2 || w.Length() <= 0.0f) continue;
        const int n = std::max(2, static_cast<int>(w.Length() / spacing));
        const int first = static_cast<int>(nodes_.size());
        for (int i = 0; i < n; ++i) {
            const auto point = w.GetRoutePoint(w.Length() * static_cast<float>(i) / static_cast<float>(n));
            nodes_.push_back(point.position);
            directions_.push_back(point.direction);
            circuitOf.push_back(static_cast<int>(c));
            links_.emplace_back();
        }
        for (int i = 0; i < n; ++i)   // a loop: the last point leads back to the first
            links_[first + i].push_back(first + (i + 1) % n);
    }
    for (size_t k = 0; k + 1 < lanes.size(); k += 2) {
        const Vector3 from = lanes[k], to = lanes[k + 1];
        const float length = Flat(from, to);
        if (length < 0.5f) continue;
        const int n = std::max(2, static_cast<int>(length / spacing) + 1);
        const int first = static_cast<int>(nodes_.size());
        Vector3 along = to - from;
        along.y = 0.0f;
        along = glm::normalize(along);
        for (int i = 0; i < n; ++i) {
            nodes_.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n - 1)));
            directions_.push_back(along);
            circuitOf.push_back(static_cast<int>(circuits.size() + k));
            links_.emplace_back();
        }
        for (int i = 0; i + 1 < n; ++i) links_[first + i].push_back(first + i + 1);
    }
    for (size_t a = 0; a < nodes_.size(); ++a)
        for (size_t b = a + 1; b < nodes_.size(); ++b)
            if (circuitOf[a] != circuitOf[b] && Flat(nodes_[a], nodes_[b]) <= link) {
                links_[a].push_back(static_cast<int>(b));
                links_[b].push_back(static_cast<int>(a));
            }
}

int RoadGraph::Nearest(Vector3 p, const Vector3* heading, const Reachable& reachable) const {
    std::vector<int> order(nodes_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Nearest first; equal distances by node number, so the choice is always the same.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Flat(nodes_[a], p) < Flat(nodes_[b], p); });
    // With a heading: a point whose lane runs that way and that does not lie behind (a route
    // that starts behind the car would have it turn round).
    if (heading)
        for (int i : order)
            if (glm::dot(directions_[i], *heading) >= 0.3f && glm::dot(nodes_[i] - p, *heading) > -kBehind &&
                (!reachable || reachable(nodes_[i])))
                return i;
    return order.empty() ? -1 : order.front();
}

std::vector<Vector3> RoadGraph::Path(Vector3 from, Vector3 heading, Vector3 to, const Reachable& reachable) const {
    const int start = Nearest(from, &heading, reachable), goal = Nearest(to);
    if (start < 0 || goal < 0) return {};
    // Dijkstra; ties go to the lower node number, so the same query always gives the same path.
    // It may also start on the lane the other way, for the price of turning round first.
    std::vector<float> dist(nodes_.size(), std::numeric_limits<float>::max());
    std::vector<int> prev(nodes_.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    const Vector3 back = -heading;
    if (const int behind = Nearest(from, &back, reachable); behind >= 0 && behind != start &&
                                                            glm::dot(directions_[behind], back) >= 0.3f) {
        dist[behind] = kTurnRoundCost;
        open.push({kTurnRoundCost, behind});
    }
    dist[start] = 0.0f;
    open.push({0.0f, start});
    while (!open.empty()) {
        const auto [d, n] = open.top();
        open.pop();
        if (d > dist[n]) continue;
        if (n == goal) break;
        for (int m : links_[n]) {
            // Crossing to a lane that runs the other way is turning round in the road, which
            // takes as long as driving a good stretch.
            const float turn = glm::dot(directions_[n], directions_[m]) < -0.5f ? kTurnRoundCost : 0.0f;
            const float nd = d + Flat(nodes_[n], nodes_[m]) + turn;
            if (nd < dist[m]) {
                dist[m] = nd;
                prev[m] = n;
                open.push({nd, m});
            }
        }
    }
    if (dist[goal] == std::numeric_limits<float>::max()) return {};
    std::vector<Vector3> path;
    for (int n = goal; n >= 0; n = prev[n]) path.push_back(nodes_[n]);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace dt
