#pragma once
// The end state of a run as JSON: scene, frame, time, time scale, every object with its
// components and fields, the store and the log.
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace dt {

nlohmann::json DumpState(Engine& engine);
// One component's designer fields as JSON.
nlohmann::json DumpComponent(const Component& c);

} // namespace dt
