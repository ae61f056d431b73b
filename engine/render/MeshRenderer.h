#pragma once
// Draws one of the built-in meshes (see MeshKind), or a mesh file (`model`), at its object, in a
// colour or with a picture. `center` and `size` place and stretch the mesh inside the object
// without scaling its children (a model's size 1 is the file's own metres). Turning the renderer
// off (its enabled flag) hides it; a model file that failed to load draws nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshFile.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace dt {

class MeshRenderer : public Behaviour {
public:
    MeshKind mesh = MeshKind::Box;
    std::shared_ptr<MeshFile> model;   // when set, drawn instead of `mesh`
    Color color{1, 1, 1, 1};
    std::shared_ptr<Sprite> texture;   // optional; modulated by the colour
    Vector2 tiling{1, 1};              // texture repeats across the mesh
    Vector2 uvOffset{0, 0};            // added to the texture coordinates (x right, y up): another row of an atlas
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
