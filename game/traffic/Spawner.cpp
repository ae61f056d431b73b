/*
 * Walks a grid once in Start, casts a ray down at each point and puts a copy of the template above
 * each hit. The settings are checked before the walk, so a faulty grid or an unset template places
 * no items at all. A point without a hit, or a copy that is not made, leaves only its own place
 * empty.
 */
#include "game/traffic/Spawner.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/SafeMath.h"
#include "engine/physics/Physics.h"
#include "engine/core/DesignerData.h"

namespace dt {

void Spawner::Describe(TypeBuilder<Spawner>& type) {
    type.Field("parent", &Spawner::parent, Required)
        .Field("prefabPickUpItem", &Spawner::prefabPickUpItem, Required)
        .Field("sizeX", &Spawner::sizeX)
        .Field("sizeZ", &Spawner::sizeZ)
        .Field("step", &Spawner::step)
        .Field("positionY", &Spawner::positionY)
        .Field("countStepsX", &Spawner::countStepsX)
        .Field("countStepsZ", &Spawner::countStepsZ);
}
DT_REGISTER_COMPONENT(Spawner)

void Spawner::Start() {
    // A grid that cannot be laid is reported once and nothing is scattered.
    if (step <= 0) throw ConfigurationFault(fmt::format("field 'step' must be positive (it is {}); nothing is scattered", step));
    if (sizeX < 0) throw ConfigurationFault(fmt::format("field 'sizeX' must not be negative (it is {}); nothing is scattered", sizeX));
    if (sizeZ < 0) throw ConfigurationFault(fmt::format("field 'sizeZ' must not be negative (it is {}); nothing is scattered", sizeZ));
    // Whole-number division drops a partial step: sizeX 105 with step 10 gives 10, so i runs from
    // 8 down to 2. A count below 4 leaves no point to visit. Values loaded into the two count
    // fields are overwritten here.
    countStepsX = sizeX / step;
    countStepsZ = sizeZ / step;
    Transform& under = parent->GetTransform();
    if (!prefabPickUpItem) throw ConfigurationFault("field 'prefabPickUpItem' is not set (a spawn template)");
    Engine& engine = Object().GetEngine();
    // Only 2 <= i, j <= count - 2 hold items; the walk goes from the far corner down.
    for (int32_t i = countStepsX - 2; i >= 2; --i) {
        for (int32_t j = countStepsZ - 2; j >= 2; --j) {
            const Vector3 from(static_cast<float>(SaturatingMul(i, step)), static_cast<float>(positionY),
                               static_cast<float>(SaturatingMul(j, step)));
            auto hit = Physics::Raycast(from, Vector3(0, -1, 0), 100.0f);
            // Nothing lies within the ray's reach below this point, so it stays empty and the walk
            // goes on.
            if (!hit) continue;
            SceneObject* item = engine.Instantiate(prefabPickUpItem, hit->point + 2.0f * math::Up(), Quaternion(1, 0, 0, 0));
            if (item) item->GetTransform().SetParent(&under, true);
        }
    }
}

} // namespace dt
