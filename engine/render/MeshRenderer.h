#pragma once
// Draws one of the built-in meshes (see MeshKind) at its object, in a colour or with a picture.
// `center` and `size` place and stretch the mesh inside the object without scaling its
// children. Turning the renderer off (its enabled flag) hides it.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace dt {

class MeshRenderer : public Behaviour {
public:
    MeshKind mesh = MeshKind::Box;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Sprite> texture;   // optional; modulated by the colour
    Vector2 tiling{1, 1};              // texture repeats across the mesh
    BlendMode renderMode = BlendMode::Opaque;
    bool unlit = false;
    bool doubleSided = false;
    int32_t sortingOrder = 0;          // transparent renderers draw by this, then far to near
    Vector3 center{0, 0, 0};           // in the object's frame
    Vector3 size{1, 1, 1};

    static void Describe(TypeBuilder<MeshRenderer>& type);
    void OnEnable() override;
    void OnDisable() override;

    // Mesh to world.
    glm::mat4 ModelMatrix() const;
};

} // namespace dt
