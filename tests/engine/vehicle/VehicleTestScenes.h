/*
 * Builds JSON text for single scene objects, which a test joins with commas inside square brackets
 * and loads as one scene.
 */
#pragma once
// A small car for the vehicle and stock tests: origin on the ground, body box above the wheels.
#include <string>

namespace dt::test {

// Arguments are pasted in unescaped: position and rotation must be JSON arrays, and
// extraComponents must begin with a comma because it follows the controller in the list. Wheels 0
// and 1 steer, 2 and 3 drive.
inline std::string CarJson(const std::string& name, const std::string& tag, const std::string& position,
                           const std::string& rotation = "[0, 0, 0]", const std::string& extraComponents = "") {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + position +
           R"(, "rotation": )" + rotation + R"(, "components": [
      {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [1.8, 0.8, 4.2]},
      {"type": "VehicleController", "mass": 1200, "centreOfMass": [0, 0.4, 0], "topSpeed": 25,
       "wheels": [
         {"position": [-0.8, 0.35, 1.35], "steer": true},
         {"position": [0.8, 0.35, 1.35], "steer": true},
         {"position": [-0.8, 0.35, -1.35], "drive": true, "handbrake": true},
         {"position": [0.8, 0.35, -1.35], "drive": true, "handbrake": true}]})" +
           extraComponents + "]}";
}

inline const char* GroundJson() { return R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})"; }

} // namespace dt::test
