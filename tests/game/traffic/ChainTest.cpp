/*
 * Checks that CustomWaypoints joins several waypoint groups into one chain of numbered copies
 * under its own object, and that a WaypointCircuit can then measure that chain. Each test loads
 * the same two groups, collects, and compares the copies with the expected world positions.
 */
#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/stock/WaypointCircuit.h"
#include "game/traffic/CustomWaypoints.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Two groups of three turned points; the second is taken backwards.
const char* kGroups = R"([
  { "name": "GroupA", "components": [ { "type": "WaypointParent",
      "waypoints": ["@GroupA/A0", "@GroupA/A1", "@GroupA/A2"] } ],
    "children": [ { "name": "A0", "position": [0, 0, 0], "rotation": [0, 30, 0] },
                  { "name": "A1", "position": [0, 0, 10], "rotation": [0, 30, 0] },
                  { "name": "A2", "position": [0, 0, 20], "rotation": [0, 30, 0] } ] },
  { "name": "GroupB", "position": [100, 0, 0], "components": [ { "type": "WaypointParent", "inverse": true,
      "waypoints": ["@GroupB/B0", "@GroupB/B1", "@GroupB/B2"] } ],
    "children": [ { "name": "B0", "position": [0, 0, 0] }, { "name": "B1", "position": [0, 0, 10] },
                  { "name": "B2", "position": [0, 0, 20] } ] },
  { "name": "Chain", "position": [5, 0, 5], "rotation": [0, 90, 0],
    "components": [ { "type": "CustomWaypoints", "listWaypointParents": ["@GroupA", "@GroupB"] } ] }
])";

class ChainTest : public EngineTest {
protected:
    CustomWaypoints& Chain() { return *Find("Chain")->GetComponent<CustomWaypoints>(); }
    // Checks the list and the child objects together: both must hold the same copies in the same
    // order, named from "1".
    void ExpectChain(const std::vector<Vector3>& at) {
        auto& chain = Chain();
        auto children = Find("Chain")->GetTransform().Children();
        ASSERT_EQ(chain.listWaypoints.size(), at.size());
        ASSERT_EQ(children.size(), at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            SceneObject& copy = *chain.listWaypoints[i];
            EXPECT_EQ(copy.Name(), std::to_string(i + 1));
            EXPECT_EQ(&children[i]->Object(), &copy);
            EXPECT_LT(glm::length(copy.GetTransform().Position() - at[i]), 1e-4f) << i;
            // The copies must have no world rotation, although the points of GroupA are turned by
            // 30 degrees and the chain by 90. The absolute value is needed because q and -q are
            // the same rotation.
            EXPECT_GT(std::abs(glm::dot(copy.GetTransform().Rotation(), Quaternion(1, 0, 0, 0))), 0.9999f) << i;
            EXPECT_TRUE(copy.ActiveSelf());
        }
    }
    // World positions: GroupB stands at x = 100 and is inverse, so its points come as z = 20, 10,
    // 0.
    const std::vector<Vector3> joined{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {100, 0, 20}, {100, 0, 10}, {100, 0, 0}};
};

} // namespace

TEST_F(ChainTest, JoinsGroupsInOrderWithTheInverseOneBackwardsAndHidesTheSources) {
    LoadScene(kGroups);
    Chain().CollectWaypoints();
    ExpectChain(joined);
    for (const char* p : {"GroupA/A0", "GroupA/A2", "GroupB/B0", "GroupB/B1"}) EXPECT_FALSE(Find(p)->ActiveSelf()) << p;

    // A second collection starts again from the sources: the same chain, the old copies gone.
    std::vector<Ref<SceneObject>> first = Chain().listWaypoints;
    Chain().CollectWaypoints();
    ExpectChain(joined);
    // A reference to a destroyed object tests false, which shows that the old copies are gone and
    // not just dropped from the list.
    for (auto& old : first) EXPECT_FALSE(old);

    Chain().ShowWaypoints();
    EXPECT_TRUE(Find("GroupB/B2")->ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ChainTest, APointInTwoGroupsIsCopiedTwiceAndAnEmptyListClearsTheChain) {
    LoadScene(kGroups);
    // GroupA is now listed first and third, so 3 + 3 + 3 gives 9 copies and index 6 is A0 again.
    Chain().listWaypointParents.push_back(Find("GroupA"));
    Chain().CollectWaypoints();
    ASSERT_EQ(Chain().listWaypoints.size(), 9u);
    EXPECT_EQ(Chain().listWaypoints[8]->Name(), "9");
    EXPECT_LT(glm::length(Chain().listWaypoints[6]->GetTransform().Position() - joined[0]), 1e-4f);

    Chain().listWaypointParents.clear();
    Chain().CollectWaypoints();
    EXPECT_TRUE(Chain().listWaypoints.empty());
    EXPECT_TRUE(Find("Chain")->GetTransform().Children().empty());
}

TEST_F(ChainTest, ARouteDrivesTheChainOnceItsCircuitReadsIt) {
    Json objects = Json::parse(kGroups);
    // Index 2 is the Chain object in kGroups. Smoothing is off so that the length is the sum of
    // the straight legs.
    objects[2]["components"].push_back({{"type", "WaypointCircuit"}, {"smoothRoute", false}});
    LoadScene(objects.dump());
    Engine::CallOperation(Chain(), "CollectWaypoints");
    auto& circuit = *Find("Chain")->GetComponent<WaypointCircuit>();
    // The positions are cached only after collecting, because before that the chain has no copies
    // to read.
    Engine::CallOperation(circuit, "CachePositions");
    // Up the first group, across, down the second backwards and back: 20 + 100 + 20 + 100.
    EXPECT_EQ(circuit.PointCount(), 6);
    EXPECT_NEAR(circuit.Length(), 240.0f, 1e-3f);
}
