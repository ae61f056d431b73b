#pragma once
// How far along a route a car has come, and the points ahead of it that it drives for: the
// steering target a few metres on (more at speed) and a speed point further on, where the
// bends are read. Plain data over a RouteCurve, so it runs with or without a scene.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/stock/RouteCurve.h"

namespace dt {

struct RouteLookAhead {
    float targetOffset = 5.0f;   // m
    float targetFactor = 0.1f;   // s: extra metres per m/s of speed
    float speedOffset = 10.0f;   // m
    float speedFactor = 0.2f;    // s
};

struct RouteProgress {
    float distance = 0.0f;   // metres along the route
    int32_t laps = 0;
    Vector3 targetPoint{0, 0, 0};
    Vector3 speedPoint{0, 0, 0};
    Vector3 speedDirection{0, 0, 1};

    // Moves the progress point on while it lies behind `at`, counts the laps, and places the
    // target and speed points for a car going `speed` m/s. The route needs two points and a length.
    void Advance(const RouteCurve& route, bool smooth, const Vector3& at, float speed, const RouteLookAhead& ahead);
};

} // namespace dt
