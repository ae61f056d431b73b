// Mesh files: every model the game ships loads, and the OBJ reader takes what the mesh tool
// writes and refuses what would draw wrong.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/render/MeshFile.h"

#include <algorithm>
#include <filesystem>

namespace dt {
namespace {

// Tests mesh loading at two levels. ParseObj is fed text directly, to check the vertices and
// indices it builds and the reason it gives for refusing bad input. MeshFile is given resource
// paths, to check real files, missing files and paths that leave the resource folder. Loading
// reports failure through an error string and Ok(), not through a null result, so the tests
// dereference the mesh even after an error.
TEST(MeshFiles, EveryShippedModelLoads) {
    namespace fs = std::filesystem;
    const fs::path resources = fs::path(Assets::Root()) / "Resources";
    const fs::path models = resources / "Models";
    if (!fs::exists(models)) GTEST_SKIP() << "no " << models;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(models)) {
        std::string ext = entry.path().extension().string();
        // Lower-cased so that a file ending in ".OBJ" is tested too. The unsigned char parameter
        // matters, since tolower is undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!entry.is_regular_file() || ext != ".obj") continue;
        // Load expects a path relative to Resources with forward slashes, such as "Models/...", on
        // every platform.
        const std::string path = fs::relative(entry.path(), resources).generic_string();
        std::string error;
        const auto mesh = MeshFile::Load(path, error);
        EXPECT_TRUE(mesh->Ok()) << path << ": " << error;
        ++count;
    }
    RecordProperty("models", count);
}

// A quad and a triangle in two groups, with a material library the reader must ignore.
const char* kQuadAndTriangle = R"(mtllib car.mtl
o Body
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -2
usemtl paint
f 1/1/1 2/2/1 3/3/1 4/4/1
g Roof
f 1/1/1 3/3/1 4/4/1
)";

TEST(MeshFiles, QuadsSplitGroupsMergeAndTextureRowsCountFromTheTop) {
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(ParseObj(kQuadAndTriangle, mesh, error)) << error;
    ASSERT_EQ(mesh.vertices.size(), 7u);
    // The quad becomes the triangles 0, 1, 2 and 0, 2, 3. The second face repeats corners of the
    // first but gets its own vertices 4 to 6, which is why there are 7 vertices and not 4.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mesh.vertices[2].position, glm::vec3(1, 1, 0));
    EXPECT_EQ(mesh.vertices[0].normal, glm::vec3(0, 0, -1)); // normalised
    EXPECT_EQ(mesh.vertices[0].uv, glm::vec2(0, 1));         // OBJ v 0 is the bottom row
    EXPECT_EQ(mesh.vertices[2].uv, glm::vec2(1, 0));
}

TEST(MeshFiles, MalformedFilesAreRefusedWithTheReason) {
    // Five positions but one texture coordinate and one normal, so each body fails for its own
    // reason: the five-cornered face has valid indices, while texture coordinate 3 and normal 4 do
    // not exist. In the last case the body's own vertex becomes number 6, so its face is valid and
    // only the overflowing 1e400 is at fault.
    const std::string head = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 0\nvt 0 0\nvn 0 0 1\n";
    const struct {
        std::string body, reason;
    } cases[] = {
            {"f 1/1 2/1 3/1\n", "lacks a normal"},
            {"f 1//1 2//1 3//1\n", "lacks a texture coordinate"},
            {"f 1 2 3\n", "lacks a"},
            {"f 1/1/1 2/1/1 3/1/1 4/1/1 5/1/1\n", "has 5 corners"},
            {"f 1/1/1 2/1/1 9/1/1\n", "past the vertex lists"},
            {"f 1/1/1 2/3/1 3/1/1\n", "past the vertex lists"},
            {"f 1/1/1 2/1/1 3/1/4\n", "past the vertex lists"},
            {"", "no faces"},
            {"v 1e400 0 0\nf 1/1/1 2/1/1 6/1/1\n", "not a finite number"},
    };
    for (const auto& c : cases) {
        MeshData mesh;
        std::string error;
        EXPECT_FALSE(ParseObj(head + c.body, mesh, error)) << c.body;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.body << " gave: " << error;
    }
}

TEST(MeshFiles, AMissingFileIsOneErrorNamingItsPathAndStillAnObject) {
    std::string error;
    const auto mesh = MeshFile::Load("Models/NoSuchCar.obj", error);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->Ok());
    EXPECT_EQ(mesh->AssetPath(), "Models/NoSuchCar.obj");
    EXPECT_EQ(error, "no mesh file 'Resources/Models/NoSuchCar.obj'");
    std::string again;
    // LoadAsset differs from Load here: it returns nothing for a missing file, with the same
    // message.
    EXPECT_FALSE(MeshFile::LoadAsset("Models/NoSuchCar.obj", again));
    EXPECT_EQ(again, error);
    std::string outside;
    EXPECT_FALSE(MeshFile::Load("../scenes/Menu.json", outside)->Ok());
    EXPECT_NE(outside.find("not a valid resource path"), std::string::npos);
}

} // namespace
} // namespace dt
