#pragma once
// A picture drawn in the 3D scene on a quad at its object: facing the object's -Z (the side a
// camera looking along the object's +Z sees), or turned toward the camera when `billboard` is
// set. Visible from both sides. Size in metres; a zero size takes the picture's pixels at
// `pixelsPerUnit`.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace dt {

class WorldSprite : public Behaviour {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    Vector2 size{0, 0};
    float pixelsPerUnit = 100.0f;
    bool flipX = false;
    bool billboard = false;
    bool unlit = true;
    BlendMode renderMode = BlendMode::Cutout;
    int32_t sortingOrder = 0;

    static void Describe(TypeBuilder<WorldSprite>& type);
    void OnEnable() override;
    void OnDisable() override;

    // Width and height in metres given the picture's size in pixels.
    Vector2 WorldSize(glm::ivec2 pictureSize) const;
};

} // namespace dt
