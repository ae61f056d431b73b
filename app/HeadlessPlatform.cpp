/*
 * Configures the screen, cameras and link launcher through static calls, so the settings belong to
 * no Engine and outlast this call.
 */
#include "app/HeadlessPlatform.h"

#include "engine/platform/DeviceCameras.h"
#include "engine/platform/FakeCameraBackend.h"
#include "engine/platform/Links.h"
#include "engine/render/Screen.h"

#include <memory>

namespace dt {

void UseHeadlessPlatform(const DisplayOptions& options) {
    Screen::SetSize(options.width, options.height);
    DeviceCameras::SetBackend(std::make_unique<FakeCameraBackend>(options.cameras));
    Links::SetLauncher(nullptr);
}

} // namespace dt
