#pragma once
// Where a pointer (mouse button or finger) goes: a full-screen advert takes it first and every
// one until it closes; otherwise the canvases' hit test. The window and replays share this.
#include "engine/core/Math.h"

namespace dt {

class Engine;

void RoutePointer(Engine& engine, long long id, glm::vec2 pixel, bool down, glm::vec2 drawable);

} // namespace dt
