/*
 * Turns OBJ text into vertex and index lists and keeps one loaded mesh per file for the whole
 * process. LoadAsset calls Load, which resolves the path, looks in a cache guarded by a mutex and,
 * on a miss, reads the file and passes its text to ParseObj. Failures are cached next to
 * successes, so a broken file is read once and reports the same error again. Load returns an
 * object in every case, while LoadAsset turns a failed one into nullptr.
 */
#include "engine/render/MeshFile.h"

#include "engine/core/Assets.h"

#include <tiny_obj_loader.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace dt {
namespace {

// tinyobj's flat number lists are checked before any vertex is built, so no NaN or infinity from
// the text reaches the mesh.
bool Finite(const std::vector<tinyobj::real_t>& values) {
    for (tinyobj::real_t v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

bool ParseObj(const std::string& text, MeshData& out, std::string& error) {
    out = {};
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::istringstream in(text);
    // No material reader: `mtllib` and `usemtl` lines are skipped. No triangulation either, so
    // that faces with other than 3 or 4 corners are seen and refused.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, nullptr, false)) {
        error = err.empty() ? "not a readable OBJ file" : err.substr(0, err.find('\n'));
        return false;
    }
    if (!Finite(attrib.vertices) || !Finite(attrib.normals) || !Finite(attrib.texcoords)) {
        error = "a coordinate is not a finite number";
        return false;
    }
    // The lists are flat, three floats to a position or normal and two to a texture coordinate;
    // these element counts bound the index checks below.
    const std::size_t positions = attrib.vertices.size() / 3, normals = attrib.normals.size() / 3,
                      uvs = attrib.texcoords.size() / 2;
    // Counts from 1 across all shapes, so the number in an error is the face's place in the whole
    // file, not in its group.
    std::size_t face = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        // Start of the current face in this shape's index list; it moves on by 3 or 4 with each
        // face.
        std::size_t corner = 0;
        for (const unsigned char count : shape.mesh.num_face_vertices) {
            ++face;
            if (count != 3 && count != 4) {
                error = "face " + std::to_string(face) + " has " + std::to_string(count) + " corners (3 or 4 allowed)";
                return false;
            }
            // Every corner gets a vertex of its own, with no sharing between faces, so a face's
            // indices are simply consecutive from here.
            const auto first = static_cast<std::uint32_t>(out.vertices.size());
            for (unsigned k = 0; k < count; ++k) {
                const tinyobj::index_t& i = shape.mesh.indices[corner + k];
                // tinyobj marks an absent index with a negative number. Testing this first also
                // means the casts to size_t below see no negative value.
                if (i.normal_index < 0 || i.texcoord_index < 0) {
                    error = "face " + std::to_string(face) + " lacks a " + (i.normal_index < 0 ? "normal" : "texture coordinate") +
                            " (write every corner as v/vt/vn)";
                    return false;
                }
                if (i.vertex_index < 0 || static_cast<std::size_t>(i.vertex_index) >= positions ||
                    static_cast<std::size_t>(i.normal_index) >= normals || static_cast<std::size_t>(i.texcoord_index) >= uvs) {
                    error = "face " + std::to_string(face) + " refers past the vertex lists";
                    return false;
                }
                const auto v = static_cast<std::size_t>(i.vertex_index), n = static_cast<std::size_t>(i.normal_index),
                           t = static_cast<std::size_t>(i.texcoord_index);
                MeshVertex vertex;
                vertex.position = {attrib.vertices[3 * v], attrib.vertices[3 * v + 1], attrib.vertices[3 * v + 2]};
                const glm::vec3 normal{attrib.normals[3 * n], attrib.normals[3 * n + 1], attrib.normals[3 * n + 2]};
                const float length = glm::length(normal);
                // A normal of almost no length cannot be normalised without dividing by about
                // zero, so straight up stands in for it.
                vertex.normal = length > 1e-6f ? normal / length : glm::vec3(0, 1, 0);
                // OBJ counts v up from the bottom of the picture; the renderer from the top.
                vertex.uv = {attrib.texcoords[2 * t], 1.0f - attrib.texcoords[2 * t + 1]};
                out.vertices.push_back(vertex);
            }
            out.indices.insert(out.indices.end(), {first, first + 1, first + 2});
            // The second half of a quad shares the first and third corners and keeps the winding:
            // with first = 8 the triangles are 8, 9, 10 and 8, 10, 11.
            if (count == 4) out.indices.insert(out.indices.end(), {first, first + 2, first + 3});
            corner += count;
        }
    }
    if (out.indices.empty()) {
        error = "no faces";
        return false;
    }
    return true;
}

std::shared_ptr<MeshFile> MeshFile::Load(const std::string& path, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::pair<std::shared_ptr<MeshFile>, std::string>> cache; // by file, with its error
    auto mesh = std::make_shared<MeshFile>();
    mesh->path_ = path;
    // An invalid path returns before the lock and is not cached, since there is no resolved file
    // to serve as key.
    const auto file = Assets::Resolve("Resources", path);
    if (!file) {
        error = "'" + path + "' is not a valid resource path";
        return mesh;
    }
    // Held through reading and parsing, so two threads asking for the same file cannot both load
    // it; loads of other files wait too.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(*file); it != cache.end()) {
        error = it->second.second;
        return it->second.first;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
        error = "no mesh file 'Resources/" + path + "'";
    } else {
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        if (!in || !ParseObj(text.str(), mesh->data_, why)) error = "mesh file 'Resources/" + path + "' is malformed: " + why;
        else mesh->ok_ = true;
    }
    cache[*file] = {mesh, mesh->ok_ ? std::string() : error};
    return mesh;
}

std::shared_ptr<MeshFile> MeshFile::LoadAsset(const std::string& path, std::string& error) {
    auto mesh = Load(path, error);
    return mesh->Ok() ? mesh : nullptr;
}

} // namespace dt
