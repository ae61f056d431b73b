/*
 * Describes the renderer's fields to the type system, keeps it registered with the engine's
 * RenderSystem only while it is enabled, and computes the matrix that places its mesh.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderSystem.h"

#include <glm/gtc/matrix_transform.hpp>

namespace dt {

DT_REGISTER_ENUM(MeshKind, {"Box", 0}, {"Cylinder", 1}, {"Sphere", 2}, {"Plane", 3}, {"Quad", 4})
DT_REGISTER_ENUM(BlendMode, {"Opaque", 0}, {"Cutout", 1}, {"Transparent", 2})

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
    type.Field("mesh", &MeshRenderer::mesh);
    type.Field("model", &MeshRenderer::model);
    type.Field("color", &MeshRenderer::color);
    type.Field("texture", &MeshRenderer::texture);
    type.Field("tiling", &MeshRenderer::tiling);
    type.Field("uvOffset", &MeshRenderer::uvOffset);
    type.Field("renderMode", &MeshRenderer::renderMode);
    type.Field("unlit", &MeshRenderer::unlit);
    type.Field("doubleSided", &MeshRenderer::doubleSided);
    type.Field("sortingOrder", &MeshRenderer::sortingOrder);
    type.Field("center", &MeshRenderer::center);
    type.Field("size", &MeshRenderer::size);
}

void MeshRenderer::OnEnable() { RenderSystem::Of(Object().GetEngine()).Register(this); }
void MeshRenderer::OnDisable() { RenderSystem::Of(Object().GetEngine()).Unregister(this); }

// Applied to a point from right to left: stretch by size, shift by center, then the object's own
// transform. With size (2, 1, 1) and center (0, 1, 0), mesh point (0.5, 0, 0) lands at (1, 1, 0)
// in the object's frame.
glm::mat4 MeshRenderer::ModelMatrix() const {
    return glm::scale(glm::translate(GetTransform().LocalToWorldMatrix(), center), size);
}

DT_REGISTER_COMPONENT(MeshRenderer)

} // namespace dt
