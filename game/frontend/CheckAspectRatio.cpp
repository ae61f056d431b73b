#include "game/frontend/CheckAspectRatio.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"

namespace dt {

void CheckAspectRatio::Describe(TypeBuilder<CheckAspectRatio>& type) {
    type.Field("CameraHD", &CheckAspectRatio::CameraHD, Required);
    type.Field("CameraTablet", &CheckAspectRatio::CameraTablet, Required);
}
DT_REGISTER_COMPONENT(CheckAspectRatio)

void CheckAspectRatio::Start() {
    const float ratio = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
    // The float ratio is compared in double: 16:10 gives exactly 1.6f, which lies just above 1.6.
    const bool wide = static_cast<double>(ratio) >= 1.6;
    CameraHD->SetActive(wide);
    CameraTablet->SetActive(!wide);
}

} // namespace dt
