#pragma once
// The renderer interface. A frame is: BeginFrame (camera, light, fog), any number of Draw*
// calls, EndFrame (everything submitted is drawn), optionally ReadPixels, then Present.
// Overlay quads and text are drawn after the 3D scene, in the order submitted.
#include "engine/render/Image.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dt {

struct WindowOptions {
    std::string title = "Drivetown";
    int width = 1280;           // window size in screen units
    int height = 720;
    bool fullscreen = false;    // desktop-sized, borderless
    bool resizable = true;
    bool vsync = false;
    bool hidden = false;        // no visible window (tests that only read pixels)
    // Multisampling of the window's pixels (anti-aliasing). Off by default: on the software
    // renderer (llvmpipe) 4 samples triple the cost of a city frame (bench/render.cpp).
    int samples = 0;
};

// How the screen's frame smooths its edges: not at all, with a post pass over the finished
// picture (FXAA: luma edges found and blended; text and HUD drawn after it stay sharp), or with
// four samples a pixel in an offscreen target. Pictures drawn into render targets never use it.
enum class AntiAliasing : std::uint8_t { Off, Fxaa, Multisample4x };

class Renderer {
public:
    virtual ~Renderer() = default;

    // Size of the drawing surface in pixels (may differ from the window size on dense screens).
    virtual glm::ivec2 DrawableSize() const = 0;

    // Textures. `smooth` picks linear filtering with mipmaps, else nearest; `repeat` tiles.
    virtual TextureHandle CreateTexture(const Image& image, bool smooth = true, bool repeat = false) = 0;
    virtual void UpdateTexture(TextureHandle texture, const Image& image) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    virtual glm::ivec2 TextureSize(TextureHandle texture) const = 0;
    // A texture that frames can draw into (FrameSettings.target) and overlays then show; none
    // where the renderer has no such thing.
    virtual TextureHandle CreateRenderTarget(glm::ivec2 size) {
        (void)size;
        return {};
    }

    // Meshes from files, uploaded once; none where the renderer keeps no meshes.
    virtual MeshHandle CreateMesh(const MeshData& data) {
        (void)data;
        return {};
    }
    virtual void DestroyMesh(MeshHandle mesh) { (void)mesh; }

    // Applies to the screen's frames from the next BeginFrame on; a renderer without it ignores it.
    virtual void SetAntiAliasing(AntiAliasing mode) { (void)mode; }

    virtual void BeginFrame(const FrameSettings& settings) = 0;
    virtual void DrawMesh(const MeshInstance& instance) = 0;
    // Camera-facing squares; `material.blend` is usually Transparent.
    virtual void DrawParticles(std::span<const Particle> particles, const Material& material) = 0;
    virtual void DrawOverlay(const OverlayQuad& quad) = 0;
    // Draws text whose box has its top edge at position.y, aligned at position.x; returns the
    // size of the box.
    virtual glm::vec2 DrawText(std::string_view text, glm::vec2 position, const TextStyle& style) = 0;
    virtual glm::vec2 MeasureText(std::string_view text, float size) const = 0;
    virtual void EndFrame() = 0;
    // The drawn frame, top row first; valid between EndFrame and Present.
    virtual Image ReadPixels() = 0;
    virtual void Present() = 0;

    // Figures of the last EndFrame.
    virtual const RenderStats& Stats() const = 0;
    // "renderer name, GL version" for logs.
    virtual std::string Description() const = 0;
    // A graphics card draws (not a software rasteriser such as llvmpipe, nor a test double):
    // full-screen passes such as anti-aliasing cost next to nothing.
    virtual bool DrawsOnGpu() const { return false; }
};

// Opens a window with an OpenGL 3.3 core context. Returns null and sets `error` to one line
// when there is no display or no suitable GL.
std::unique_ptr<Renderer> CreateGlRenderer(const WindowOptions& options, std::string* error = nullptr);

} // namespace dt
