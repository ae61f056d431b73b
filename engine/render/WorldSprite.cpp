/*
 * Ties a sprite component to the render system while it is enabled, and works out how large its
 * quad is from the set size, the picture's pixels or both.
 */
#include "engine/render/WorldSprite.h"

#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace dt {

void WorldSprite::Describe(TypeBuilder<WorldSprite>& type) {
    type.Field("sprite", &WorldSprite::sprite);
    type.Field("color", &WorldSprite::color);
    type.Field("size", &WorldSprite::size);
    type.Field("pixelsPerUnit", &WorldSprite::pixelsPerUnit);
    type.Field("flipX", &WorldSprite::flipX);
    type.Field("billboard", &WorldSprite::billboard);
    type.Field("unlit", &WorldSprite::unlit);
    type.Field("renderMode", &WorldSprite::renderMode);
    type.Field("sortingOrder", &WorldSprite::sortingOrder);
}

void WorldSprite::OnEnable() { RenderSystem::Of(Object().GetEngine()).Register(this); }
void WorldSprite::OnDisable() { RenderSystem::Of(Object().GetEngine()).Unregister(this); }

Vector2 WorldSprite::WorldSize(glm::ivec2 pictureSize) const {
    // With both sides set the picture's shape is ignored, so it may be stretched.
    if (size.x > 0.0f && size.y > 0.0f) return size;
    const float ppu = pixelsPerUnit > 1e-3f ? pixelsPerUnit : 100.0f;
    // At least one pixel a side, so the ratios below cannot divide by zero.
    const Vector2 fromPixels{static_cast<float>(std::max(pictureSize.x, 1)) / ppu, static_cast<float>(std::max(pictureSize.y, 1)) / ppu};
    // A 200 x 100 picture with size.x = 3 comes out as 3 x 1.5, whatever pixelsPerUnit is.
    if (size.x > 0.0f) return {size.x, size.x * fromPixels.y / fromPixels.x}; // keep the picture's shape
    if (size.y > 0.0f) return {size.y * fromPixels.x / fromPixels.y, size.y};
    return fromPixels;
}

DT_REGISTER_COMPONENT(WorldSprite)

} // namespace dt
