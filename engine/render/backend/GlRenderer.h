#pragma once
// The OpenGL renderer. Backend files (platform shell, input) may reach its SDL window here.
#include "engine/render/FontAtlas.h"
#include "engine/render/OverlayGeometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/GlPostProcess.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

namespace dt {

class GlRenderer final : public Renderer {
public:
    GlRenderer() = default;
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Open(const WindowOptions& options, std::string& error);
    SDL_Window* Window() const { return window_; }

    glm::ivec2 DrawableSize() const override;
    TextureHandle CreateTexture(const Image& image, bool smooth, bool repeat) override;
    void UpdateTexture(TextureHandle texture, const Image& image) override;
    void DestroyTexture(TextureHandle texture) override;
    glm::ivec2 TextureSize(TextureHandle texture) const override;
    TextureHandle CreateRenderTarget(glm::ivec2 size) override;
    MeshHandle CreateMesh(const MeshData& data) override;
    void DestroyMesh(MeshHandle mesh) override;
    void SetAntiAliasing(AntiAliasing mode) override;
    void BeginFrame(const FrameSettings& settings) override;
    void DrawMesh(const MeshInstance& instance) override;
    void DrawParticles(std::span<const Particle> particles, const Material& material) override;
    void DrawOverlay(const OverlayQuad& quad) override;
    glm::vec2 DrawText(std::string_view text, glm::vec2 position, const TextStyle& style) override;
    glm::vec2 MeasureText(std::string_view text, float size) const override;
    void EndFrame() override;
    Image ReadPixels() override;
    void Present() override;
    const RenderStats& Stats() const override { return stats_; }
    std::string Description() const override { return description_; }
    bool DrawsOnGpu() const override { return onGpu_; }

private:
    struct InstanceData {
        float model[16];
        float colour[4];
        float uvRect[4];
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        long long bytes = 0;
        glm::vec4 bound{0, 0, 0, 0};   // sphere around the vertices, in the mesh's space
    };
    struct Texture {
        GLuint id = 0;
        glm::ivec2 size{0};
        bool smooth = true;
        GLuint framebuffer = 0, depth = 0;   // a render target's
        long long bytes = 0;
    };
    // Index into meshes_: the built-in kinds first, then the meshes from files.
    using MeshSlot = std::uint32_t;
    struct Group { // opaque or cutout instances of one mesh and material
        std::uint64_t key;
        MeshSlot mesh;
        Material material;
        std::vector<InstanceData> instances;
        std::vector<glm::vec4> bounds;   // world sphere of each instance, for culling
    };
    struct Batch { // blended instances drawn together, ordered by distance
        MeshSlot mesh;
        Material material;
        std::vector<InstanceData> instances;
        float distance;
        glm::vec4 bound;                 // world sphere of all its instances
    };
    struct OverlayRun {
        TextureHandle texture;
        GLint first;
        GLsizei count;
    };

    static std::uint64_t GroupKey(MeshSlot mesh, const Material& material);
    // The slot an instance draws, or -1 when its mesh file handle is stale.
    long long SlotOf(const MeshInstance& instance) const;
    static InstanceData MakeInstance(const glm::mat4& model, glm::vec4 colour, glm::vec4 uvRect);
    Mesh UploadMesh(const MeshData& data);
    GLuint TextureId(TextureHandle handle) const;
    // Pixels of what this frame draws into: the render target's, or the window's.
    glm::ivec2 FrameSize() const;
    GLuint TargetFramebuffer() const;   // 0: the window
    void PointInstances(std::size_t first);
    // The sun's depth map of the casters near the camera, drawn from instances past `first` of
    // the upload; returns how many it added.
    std::size_t AddShadowCasters();
    void DrawShadowMap(std::size_t first);
    void DrawSky();
    bool EnsureShadowMap();
    void DrawRun(MeshSlot mesh, const Material& material, std::size_t first, std::size_t count);
    void AddOverlayRun(TextureHandle texture, std::size_t first);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    std::string description_;
    bool onGpu_ = false;

    struct MeshProgram {
        GLuint id = 0;
        GLint view = -1, projection = -1, texture = -1, unlit = -1, toLight = -1, lightColour = -1, ambientSky = -1,
              ambientGround = -1, fog = -1, fogColour = -1, fogDensity = -1, shadowClip = -1, shadowMap = -1,
              shadowTexel = -1;
    };
    // The mesh shader's variants, indexed by these bits.
    static constexpr int kCutoutVariant = 1, kTexturedVariant = 2, kShadowsVariant = 4, kMeshVariants = 8;
    MeshProgram meshPrograms_[kMeshVariants];
    const MeshProgram* current_ = nullptr;
    GLuint overlayProgram_ = 0;
    struct ShadowProgram {
        GLuint id = 0;
        GLint clip = -1;
    } shadowProgram_;
    struct SkyProgram {
        GLuint id = 0;
        GLint inverseClip = -1, zenith = -1, horizon = -1, toLight = -1, sunColour = -1, sunCos = -1;
    } sky_;
    GLuint skyVao_ = 0;
    // The sun's depth map: made on the first frame that wants shadows.
    static constexpr int kShadowMapSize = 1024;
    GLuint shadowTexture_ = 0, shadowFramebuffer_ = 0;
    bool shadowsFailed_ = false;
    bool shadowsThisFrame_ = false;
    glm::mat4 shadowClip_{1.0f};
    std::vector<std::pair<std::size_t, std::size_t>> shadowRuns_; // (group, count) drawn into the map
    int samples_ = 0;
    AntiAliasing antiAliasing_ = AntiAliasing::Off;
    GlPostProcess post_;   // the screen frame's anti-aliasing target and pass
    struct OverlayUniforms {
        GLint screen = -1, texture = -1;
    } overlayU_;
    std::vector<Mesh> meshes_;
    GLuint instanceVbo_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0;

    std::vector<Texture> textures_;
    TextureHandle fontTexture_, whiteTexture_, particleTexture_;
    glm::vec2 whiteUv_{0.5f};
    FontAtlas font_;

    FrameSettings frame_;
    glm::mat4 view_{1.0f}, projection_{1.0f};
    std::vector<Group> opaque_;
    std::size_t lastGroup_ = 0;
    std::vector<Batch> transparent_;
    std::vector<InstanceData> upload_;
    std::vector<std::size_t> visible_;   // per opaque group: instances in view this frame
    std::vector<std::uint32_t> order_;
    std::vector<std::pair<float, std::size_t>> groupOrder_;   // (nearest depth, group) in draw order
    std::vector<OverlayVertex> overlay_;
    std::vector<OverlayRun> overlayRuns_;
    std::vector<FontAtlas::GlyphQuad> glyphs_;
    int overlayQuadCount_ = 0;
    RenderStats stats_;
    long long textureBytes_ = 0, meshBytes_ = 0;
};

} // namespace dt
