// The checker warns (without failing) about a scene past the sizes that run at 60 frames a second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/SceneLoader.h"

namespace {

// Builds scenes of a chosen size as JSON text, writes each to one temporary file and runs
// SceneLoader::Check on it. The rows sit on both sides of the limits: 100 planes with 100 vehicles
// is silent and 101 with 100 warns, as do 10001 planes with no vehicle. One plane plus 49999 boxes
// is silent and 50001 colliders warn, so the vehicle does not count as a collider.
TEST(SceneSizeWarning, PlanesTimesVehiclesAndColliderCountsPastTheLimits) {
    const auto file = std::filesystem::temp_directory_path() / ("dt-size-" + std::to_string(getpid()) + ".json");
    struct Case {
        int planes, vehicles, boxes;
        const char* warning;   // "" for none
    };
    const Case cases[] = {
        {100, 100, 0, ""},
        {101, 100, 0, "warning: 101 plane colliders and 100 vehicles: every vehicle tests every plane"},
        {10001, 0, 0, "warning: 10001 plane colliders and 0 vehicles"},
        {1, 1, 49999, ""},
        {1, 1, 50000, "warning: 50001 colliders"},
    };
    for (const Case& c : cases) {
        std::string objects = R"({"name": "Ground"})";
        const auto add = [&](int n, const char* component) {
            // The leading comma is valid JSON because the "Ground" object already stands first in
            // the list.
            for (int i = 0; i < n; ++i) objects += std::string(R"(, {"name": "O", "components": [)") + component + "]}";
        };
        add(c.planes, R"({"type": "PlaneCollider"})");
        add(c.vehicles, R"({"type": "VehicleController", "wheels": []})");
        add(c.boxes, R"({"type": "BoxCollider"})");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Check opens it.
        std::ofstream(file) << R"({"format": 1, "objects": [)" + objects + "]}";
        std::vector<dt::DataError> warnings;
        const auto errors = dt::SceneLoader::Check(file.string(), &warnings);
        EXPECT_TRUE(errors.empty()) << errors.front().ToString();
        if (*c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << c.warning;
            EXPECT_NE(warnings[0].message.find(c.warning), std::string::npos) << warnings[0].message;
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings.front().message;
        }
    }
    std::filesystem::remove(file);
}

} // namespace
