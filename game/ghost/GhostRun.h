#pragma once
// A run of the player's car written down for its ghost: the car's pose on every frame, by the
// time of the run's clock, and how long the run took. It is kept in the save store as compact
// text: positions to the centimetre, rotations as quaternions to 1/32767, times to the
// millisecond (about 16 bytes a frame before base64).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

struct GhostPose {
    float time = 0.0f;   // s since the start of the run
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
};

class GhostRun {
public:
    // Poses come in time order; one earlier than the last is dropped.
    void Add(float time, Vector3 position, Quaternion rotation);
    void Clear() { poses_.clear(); }
    bool Empty() const { return poses_.empty(); }
    const std::vector<GhostPose>& Poses() const { return poses_; }
    float Duration() const { return poses_.empty() ? 0.0f : poses_.back().time; }

    // The pose at `time`, between the two frames around it; the first before the start and
    // the last after the end.
    GhostPose At(float time) const;

    std::string Encode() const;
    // nullopt, with `why` saying what is wrong, for text that is not a whole run.
    static std::optional<GhostRun> Decode(const std::string& text, std::string& why);

private:
    std::vector<GhostPose> poses_;
};

} // namespace dt
