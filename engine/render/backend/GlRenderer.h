#pragma once
// The OpenGL renderer. Backend files (platform shell, input) may reach its SDL window here.
#include "engine/render/FontAtlas.h"
#include "engine/render/OverlayGeometry.h"
#include "engine/render/Renderer.h"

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

private:
    struct InstanceData {
        float model[16];
        float colour[4];
        float uvRect[4];
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
    };
    struct Texture {
        GLuint id = 0;
        glm::ivec2 size{0};
        bool smooth = true;
        GLuint framebuffer = 0, depth = 0;   // a render target's
    };
    // Index into meshes_: the built-in kinds first, then the meshes from files.
    using MeshSlot = std::uint32_t;
    struct Group { // opaque or cutout instances of one mesh and material
        std::uint64_t key;
        MeshSlot mesh;
        Material material;
        std::vector<InstanceData> instances;
    };
    struct Batch { // blended instances drawn together, ordered by distance
        MeshSlot mesh;
        Material material;
        std::vector<InstanceData> instances;
        float distance;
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
    void DrawRun(MeshSlot mesh, const Material& material, std::size_t first, std::size_t count);
    void AddOverlayRun(TextureHandle texture, std::size_t first);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    std::string description_;

    struct MeshProgram {
        GLuint id = 0;
        GLint view = -1, projection = -1, texture = -1, textured = -1, unlit = -1, toLight = -1, lightColour = -1,
              ambientSky = -1, ambientGround = -1, fog = -1, fogColour = -1, fogDensity = -1;
    };
    MeshProgram solid_, cutout_;
    const MeshProgram* current_ = nullptr;
    GLuint overlayProgram_ = 0;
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
    std::vector<OverlayVertex> overlay_;
    std::vector<OverlayRun> overlayRuns_;
    std::vector<FontAtlas::GlyphQuad> glyphs_;
    int overlayQuadCount_ = 0;
    RenderStats stats_;
};

} // namespace dt
