/*
 * Registers a light with its engine's render system while it is enabled, and describes its colour
 * and intensity as named fields.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"

namespace dt {

void Light::Describe(TypeBuilder<Light>& type) {
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
}

void Light::OnEnable() { RenderSystem::Of(Object().GetEngine()).Register(this); }
void Light::OnDisable() { RenderSystem::Of(Object().GetEngine()).Unregister(this); }

DT_REGISTER_COMPONENT(Light)

} // namespace dt
