/*
 * Generates the built-in shapes as indexed triangle lists with positions, normals and texture
 * coordinates. Each builder appends vertices first and then passes their indices to a shared
 * helper, which picks the winding from an outward direction. Builders can therefore list corners
 * without tracking their order, as long as that direction points out of the surface.
 */
#include "engine/render/MeshData.h"

#include <glm/gtc/constants.hpp>

namespace dt {
namespace {

// Appends triangle i0-i1-i2, wound so that it faces along `outward`.
void AddTriangle(MeshData& m, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, glm::vec3 outward) {
    // The vertices must already be in the mesh. The sign of the dot product tells whether the
    // order given faces outward; if not, the last two indices are swapped. A triangle without area
    // gives 0 and keeps its order.
    const glm::vec3 a = m.vertices[i0].position, b = m.vertices[i1].position, c = m.vertices[i2].position;
    if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.0f)
        m.indices.insert(m.indices.end(), {i0, i1, i2});
    else
        m.indices.insert(m.indices.end(), {i0, i2, i1});
}

// Adds the quad a-b-c-d (in order around its edge) facing along `normal`.
void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal,
             glm::vec2 uvA, glm::vec2 uvB, glm::vec2 uvC, glm::vec2 uvD) {
    // Each quad gets four vertices of its own, so neighbouring faces can meet at a corner with
    // different normals and texture coordinates.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, normal, uvA});
    m.vertices.push_back({b, normal, uvB});
    m.vertices.push_back({c, normal, uvC});
    m.vertices.push_back({d, normal, uvD});
    // Split along the diagonal a-c: four vertices, six indices.
    AddTriangle(m, base, base + 1, base + 2, normal);
    AddTriangle(m, base, base + 2, base + 3, normal);
}

// A cube with edges of length 1 around the origin: 24 vertices and 36 indices.
MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    // Each face: its normal and the directions of the picture's right and up on it, as seen
    // from outside in this left-handed world.
    struct Face { glm::vec3 n, right, up; };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  // front, seen by a camera looking +Z
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  // back
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // right
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, // left
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   // top
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, // bottom
    };
    for (const Face& f : faces) {
        const glm::vec3 c = f.n * h, r = f.right * h, u = f.up * h;
        // Corners run from the picture's top left, where uv is (0, 0), to its top right, bottom
        // right and bottom left. The front face starts at (-0.5, 0.5, -0.5).
        AddQuad(m, c - r + u, c + r + u, c + r - u, c - r - u, f.n, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    }
    return m;
}

// A 10 by 10 square at y = 0, facing up.
MeshData Plane() {
    MeshData m;
    const float h = 5.0f;
    AddQuad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    return m;
}

// A 1 by 1 square facing -Z, towards a camera that looks along +Z.
MeshData Quad() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    return m;
}

// Radius 0.5 and 2 units high, as `h` is half the height. Each of the 24 segments spans 15 degrees
// and adds 10 vertices and 12 indices.
MeshData Cylinder() {
    MeshData m;
    const int segments = 24;
    const float r = 0.5f, h = 1.0f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / segments;
        const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / segments;
        const glm::vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        // The side: smooth normals, so each vertex gets its own direction.
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({d0 * r + glm::vec3(0, h, 0), d0, {u0, 0}});
        // Neighbouring segments do not share vertices, so the last one can end at u = 1 where the
        // first begins at 0, and the texture does not run backwards across the seam.
        m.vertices.push_back({d1 * r + glm::vec3(0, h, 0), d1, {u1, 0}});
        m.vertices.push_back({d1 * r - glm::vec3(0, h, 0), d1, {u1, 1}});
        m.vertices.push_back({d0 * r - glm::vec3(0, h, 0), d0, {u0, 1}});
        // Not of unit length, which is fine because only the sign of its dot product is used.
        const glm::vec3 mid = (d0 + d1) * 0.5f;
        AddTriangle(m, base, base + 1, base + 2, mid);
        AddTriangle(m, base, base + 2, base + 3, mid);
        // The caps: one triangle each per segment.
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n{0, sign, 0};
            const auto cb = static_cast<std::uint32_t>(m.vertices.size());
            // The caps cannot reuse the side's vertices, whose normals point outwards instead of
            // up or down. Their uv maps the disc into the texture square around (0.5, 0.5).
            m.vertices.push_back({n * h, n, {0.5f, 0.5f}});
            m.vertices.push_back({d0 * r + n * h, n, {0.5f + d0.x * 0.5f, 0.5f - d0.z * 0.5f}});
            m.vertices.push_back({d1 * r + n * h, n, {0.5f + d1.x * 0.5f, 0.5f - d1.z * 0.5f}});
            AddTriangle(m, cb, cb + 1, cb + 2, n);
        }
    }
    return m;
}

MeshData Sphere() {
    MeshData m;
    const int rings = 16, segments = 24;
    const float r = 0.5f;
    for (int y = 0; y <= rings; ++y) {
        const float v = static_cast<float>(y) / rings;
        const float polar = v * glm::pi<float>();
        // Runs one step past the last segment: the extra column repeats the first position with u
        // = 1 to close the seam. That makes 17 * 25 = 425 vertices.
        for (int x = 0; x <= segments; ++x) {
            const float u = static_cast<float>(x) / segments;
            const float az = u * glm::two_pi<float>();
            const glm::vec3 n{std::sin(polar) * std::sin(az), std::cos(polar), std::sin(polar) * std::cos(az)};
            m.vertices.push_back({n * r, n, {u, v}});
        }
    }
    const int stride = segments + 1;
    for (int y = 0; y < rings; ++y) {
        for (int x = 0; x < segments; ++x) {
            // Corners of one grid cell: for y = 1 and x = 2, a = 27, b = 28, c = 53 and d = 52.
            const auto a = static_cast<std::uint32_t>(y * stride + x);
            const std::uint32_t b = a + 1, c = a + static_cast<std::uint32_t>(stride) + 1, d = a + static_cast<std::uint32_t>(stride);
            // The sum of the corner normals points out of the cell, which is all the winding test
            // needs.
            const glm::vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal + m.vertices[d].normal;
            // Next to the poles one of the two triangles has no area; it is harmless.
            AddTriangle(m, a, b, c, n);
            AddTriangle(m, a, c, d, n);
        }
    }
    return m;
}

} // namespace

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box: return Box();
    case MeshKind::Cylinder: return Cylinder();
    case MeshKind::Sphere: return Sphere();
    case MeshKind::Plane: return Plane();
    case MeshKind::Quad: return Quad();
    }
    // Reached only for a value that matches no case above.
    return Box();
}

} // namespace dt
