#pragma once
// A mesh read from a Wavefront OBJ file under assets/Resources ("Models/Sedan.obj"). Faces are
// triangles or quads with a position, texture coordinate and normal on every corner; groups and
// objects are merged into one mesh, materials are ignored (a texture comes from the renderer's
// `texture`). Files are read once per path, on whichever thread loads the scene, and kept.
// A file that is missing or malformed still gives a MeshFile (so that its renderer draws
// nothing rather than a built-in mesh) but the field read fails with one error naming the path.
#include "engine/render/MeshData.h"

#include <memory>
#include <string>

namespace dt {

class MeshFile {
public:
    // A `model` field keeps the failed file too, so its renderer knows to draw nothing.
    static constexpr bool kKeepsFailedLoad = true;
    // nullptr with `error` when the file is missing or malformed.
    static std::shared_ptr<MeshFile> LoadAsset(const std::string& path, std::string& error);
    // Always an object; `Ok()` is false (and `error` set) when the file could not be used.
    static std::shared_ptr<MeshFile> Load(const std::string& path, std::string& error);

    const std::string& AssetPath() const { return path_; }
    bool Ok() const { return ok_; }
    const MeshData& Data() const { return data_; }

private:
    std::string path_;
    bool ok_ = false;
    MeshData data_;
};

// Reads OBJ text into `out`: quads split in two, texture v flipped so that 0 is the top of the
// picture as everywhere in the renderer. False with a one-line `error` (naming the line) when
// a face lacks texture coordinates or normals, has other than 3 or 4 corners, points past the
// lists, or a number is not finite, or when there are no faces at all.
bool ParseObj(const std::string& text, MeshData& out, std::string& error);

} // namespace dt
