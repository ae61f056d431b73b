#pragma once
// The engine's render service. Render components register here while they are live; at the
// engine's render point the service draws them with the renderer the app set: the main
// camera's view of the meshes, sprites and particles under the scene's light and fog, then the
// overlay drawers (the UI canvases). With no renderer (headless runs) nothing is drawn and the
// components only keep their state.
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace dt {

class Camera;
class Light;
class MeshFile;
class MeshRenderer;
class ParticleSystem;
class Sprite;
class Texture;
class WorldSprite;

class RenderSystem : public EngineService {
public:
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    static RenderSystem& Of(Engine& engine) { return engine.Service<RenderSystem>(); }

    // The renderer to draw with (owned by the app); null draws nothing.
    void SetRenderer(Renderer* renderer);
    Renderer* GetRenderer() const { return renderer_; }
    // The screen's anti-aliasing (the player's choice), handed to the renderer now and to any
    // renderer set later; kept without one.
    void SetAntiAliasing(AntiAliasing mode);
    AntiAliasing GetAntiAliasing() const { return antiAliasing_; }

    // Something drawn over the scene (a UI canvas). Lower `order` draws first.
    int AddOverlayDrawer(std::function<void(Renderer&)> draw, int order = 0);
    void RemoveOverlayDrawer(int id);

    // Draws the frame now (the engine does this at its render point).
    void Render();
    // The view the last frame was drawn from (the main camera's, or a default one).
    const CameraView& LastView() const { return lastView_; }

    // The texture of a sprite, loaded and uploaded on first use; of a run-time texture,
    // uploaded again whenever its version changes. None without a renderer, or (with one error
    // line, once) when the picture file cannot be read.
    // `repeat` gives a copy whose edges wrap, for tiled meshes.
    TextureHandle TextureOf(const std::shared_ptr<Sprite>& sprite, bool repeat = false);
    TextureHandle TextureOf(const std::shared_ptr<Texture>& texture);
    // The uploaded mesh of a mesh file, on first use; none without a renderer or for a file
    // that failed to load.
    MeshHandle MeshOf(const std::shared_ptr<MeshFile>& mesh);
    // The picture of a camera that draws to a texture (created on first use). Asking for it
    // has the camera drawn at the next render, before the screen's frame.
    TextureHandle TargetOf(const Camera& camera);

    // Live components, in the order they became live.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Light*>& Lights() const { return lights_; }

    void Register(Camera* c) { cameras_.push_back(c); }
    void Unregister(Camera* c) { Erase(cameras_, c); }
    void Register(Light* l) { lights_.push_back(l); }
    void Unregister(Light* l) { Erase(lights_, l); }
    void Register(MeshRenderer* m) { meshes_.push_back(m); }
    void Unregister(MeshRenderer* m) { Erase(meshes_, m); }
    void Register(WorldSprite* s) { sprites_.push_back(s); }
    void Unregister(WorldSprite* s) { Erase(sprites_, s); }
    void Register(ParticleSystem* p) { particles_.push_back(p); }
    void Unregister(ParticleSystem* p) { Erase(particles_, p); }

private:
    FrameSettings SettingsFor(const Camera* camera) const;
    void SubmitWorld(Renderer& r, const FrameSettings& settings);
    struct Target {
        TextureHandle texture;
        glm::ivec2 size{0};
        bool wanted = false;
    };
    std::unordered_map<const Camera*, Target> targets_;
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == item) { list.erase(it); return; }
    }
    FrameSettings Settings() const;

    Engine& engine_;
    Renderer* renderer_ = nullptr;
    AntiAliasing antiAliasing_ = AntiAliasing::Off;
    int renderHook_ = 0, unloadHook_ = 0, listenerHook_ = 0;
    struct Drawer {
        int id;
        int order;
        std::function<void(Renderer&)> draw;
    };
    std::vector<Drawer> drawers_;
    int nextDrawer_ = 1;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<WorldSprite*> sprites_;
    std::vector<ParticleSystem*> particles_;
    struct CachedTexture {
        std::weak_ptr<void> owner; // tells a freed asset from a new one at the same address
        TextureHandle texture;
        unsigned version = 0;
    };
    TextureHandle Cached(const void* key, const std::shared_ptr<void>& owner, unsigned version, bool repeat,
                         const std::function<Image()>& load);
    void DropUnusedTextures();
    std::unordered_map<const void*, CachedTexture> textures_;
    struct CachedMesh {
        std::weak_ptr<MeshFile> owner;
        MeshHandle mesh;
    };
    std::unordered_map<const MeshFile*, CachedMesh> meshFiles_;
    std::vector<Particle> particleScratch_;
    CameraView lastView_;
};

} // namespace dt
