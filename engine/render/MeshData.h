#pragma once
// Vertex data of the built-in meshes (see MeshKind for their sizes). Triangles are wound so that
// cross(b - a, c - a) points out of the surface.
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <vector>

namespace dt {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv; // v = 0 at the top of the picture
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

MeshData BuildMesh(MeshKind kind);

} // namespace dt
