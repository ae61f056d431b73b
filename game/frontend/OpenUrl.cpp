/*
 * Passes the configured link to the platform on a click, and deactivates its own object at Start
 * when the android flag is off.
 */
#include "game/frontend/OpenUrl.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Links.h"

namespace dt {

void OpenUrl::Describe(TypeBuilder<OpenUrl>& type) {
    type.Field("andoidURL", &OpenUrl::andoidURL);
    type.Field("android", &OpenUrl::android);
    type.Operation("OnClick", &OpenUrl::OnClick);
}
DT_REGISTER_COMPONENT(OpenUrl)

void OpenUrl::Start() {
    if (!android) Object().SetActive(false);
}

void OpenUrl::OnClick() { Links::Open(andoidURL); }

} // namespace dt
