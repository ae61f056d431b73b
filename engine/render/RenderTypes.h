#pragma once
// Plain data that the game side hands to a renderer each frame. World units are metres, angles
// degrees, colours linear RGBA in [0, 1]. World space is Y up, +Z forward, +X right; nothing here
// knows the graphics API's own conventions (CameraMath does the one conversion).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace dt {

// The built-in meshes, all centred on the origin of their object:
//   Box: 1 x 1 x 1.            Cylinder: diameter 1, height 2, along Y.
//   Sphere: diameter 1.        Plane: 10 x 10 on XZ, facing +Y.
//   Quad: 1 x 1 on XY, its face toward -Z (a camera looking along +Z sees it).
enum class MeshKind : std::uint8_t { Box, Cylinder, Sphere, Plane, Quad };
inline constexpr int kMeshKindCount = 5;

// A mesh uploaded to a renderer (CreateMesh); 0 means "none" (a built-in mesh is drawn).
struct MeshHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(MeshHandle, MeshHandle) = default;
};

// A texture owned by a renderer; 0 means "no texture" (plain colour).
struct TextureHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TextureHandle, TextureHandle) = default;
};

enum class BlendMode : std::uint8_t {
    Opaque,       // depth-tested and written, no blending
    Cutout,       // like Opaque, but texels with alpha below 0.5 are dropped
    Transparent,  // blended over what is drawn, drawn after opaque things, no depth write
};

// How one mesh instance looks. Instances with equal materials are drawn in one call.
struct Material {
    TextureHandle texture;        // modulated by the instance colour when set
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false;           // ignore the light (sprites, particles, glowing things)
    bool doubleSided = false;     // draw back faces too
    std::int16_t sortingOrder = 0; // transparent draws go by this first, then far to near
    friend bool operator==(const Material&, const Material&) = default;
};

struct MeshInstance {
    MeshKind mesh = MeshKind::Box;
    MeshHandle file;              // a mesh from a file: when set, drawn instead of `mesh`
    Material material;
    glm::mat4 model{1.0f};        // object to world
    glm::vec4 colour{1.0f};
    glm::vec4 uvRect{0, 0, 1, 1}; // texture window: offset (x, y), scale (z, w); z < 0 mirrors
};

struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0}; // world from camera; the camera looks along its +Z
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 background{0.19f, 0.30f, 0.47f, 1.0f}; // the sky where nothing is drawn
};

struct LightSettings {
    glm::vec3 direction{0.3f, -1.0f, 0.5f}; // the way the light travels, world space
    glm::vec3 colour{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    glm::vec3 ambientSky{0.45f, 0.50f, 0.58f};    // ambient on faces pointing up
    glm::vec3 ambientGround{0.25f, 0.23f, 0.21f}; // ambient on faces pointing down
};

// Exponential-squared fog: visibility = exp(-(density * distance)^2).
struct FogSettings {
    bool enabled = false;
    glm::vec4 colour{0.5f, 0.5f, 0.5f, 1.0f};
    float density = 0.01f;
};

// A gradient sky with a sun, drawn where nothing else is (in place of the camera background).
struct SkySettings {
    bool enabled = false;
    glm::vec3 zenith{0.28f, 0.48f, 0.82f};
    glm::vec3 horizon{0.75f, 0.83f, 0.92f};
    float sunSize = 2.0f; // degrees across; 0: no disc
};

// Shadows of opaque meshes from the directional light, within `distance` of the camera.
struct ShadowSettings {
    bool enabled = false;
    float distance = 80.0f;
};

struct FrameSettings {
    CameraView camera;
    LightSettings light;
    FogSettings fog;
    SkySettings sky;
    ShadowSettings shadows;
    TextureHandle target;   // a render target to draw into; none: the window
};

struct Particle {
    glm::vec3 position{0.0f}; // world
    float size = 1.0f;        // edge of the camera-facing square, metres
    glm::vec4 colour{1.0f};
    float rotation = 0.0f;    // degrees about the view axis
};

// 2D overlay, in drawable pixels with the origin at the top left and y down.
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };

struct OverlayQuad {
    glm::vec2 position{0.0f};     // top-left corner before rotation
    glm::vec2 size{0.0f};
    glm::vec4 colour{1.0f};
    TextureHandle texture;        // none: a plain coloured rectangle
    glm::vec4 uv{0, 0, 1, 1};     // u0, v0, u1, v1 of the texture (v0 at the top)
    float rotation = 0.0f;        // degrees, counter-clockwise on screen
    glm::vec2 pivot{0.5f, 0.5f};  // rotation centre as a fraction of the size
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f;      // 0..1 of the picture that shows
    bool fillFromEnd = false;     // horizontal: from the right; vertical: from the top;
                                  // radial: counter-clockwise
    bool flipX = false;           // mirror the picture left to right
};

enum class TextJustify : std::uint8_t { Left, Center, Right };

struct TextStyle {
    float size = 24.0f;           // pixel height of the em
    glm::vec4 colour{1.0f};       // alpha is the opacity
    TextJustify align = TextJustify::Left;
};

struct RenderStats {
    int drawCalls = 0;            // every draw command issued this frame
    int instances = 0;            // mesh instances drawn (particles included)
    int overlayQuads = 0;
    long long triangles = 0;
    int shadowCasters = 0;        // instances drawn into the sun's shadow map
    long long textureBytes = 0;   // held by the renderer's textures (mipmaps and targets included)
    long long meshBytes = 0;      // vertex and index buffers of the meshes, built-in and from files
};

} // namespace dt
