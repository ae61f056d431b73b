#pragma once
// Picks one of two camera set-ups by the screen's shape on the first tick: wide screens (16:10
// and wider) get CameraHD, narrower and portrait screens CameraTablet. Later size changes are
// not followed.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class CheckAspectRatio : public Behaviour {
public:
    Ref<SceneObject> CameraHD;
    Ref<SceneObject> CameraTablet;

    static void Describe(TypeBuilder<CheckAspectRatio>& type);
    void Start() override;
};

} // namespace dt
