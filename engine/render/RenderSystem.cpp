/*
 * Turns the registered components into draw calls on the current renderer each time the engine
 * reaches its render point. Render first draws the camera pictures requested since the last frame,
 * then the screen's world and its overlays; both kinds of frame take their camera, light and
 * global settings from SettingsFor and their contents from SubmitWorld. Textures, meshes and
 * render targets are created on demand and cached, and they belong to the renderer that made them,
 * so changing the renderer empties the caches. Cache entries hold weak references, so they don't
 * keep an asset alive.
 */
#include "engine/render/RenderSystem.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/WorldSprite.h"
#include "engine/render/Sprite.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace dt {

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {
    // The render and listener hooks capture this, so the destructor has to remove them.
    renderHook_ = engine_.AddHook(HookPoint::Render, [this] { Render(); });
    unloadHook_ = engine_.AddHook(HookPoint::SceneUnload, [] { RenderSettings::ResetToDefaults(); });
    // Sound is heard where the main camera is, facing its way.
    listenerHook_ = engine_.AddHook(HookPoint::Render, [this] {
        auto* audio = engine_.FindService<AudioSystem>();
        if (!audio) return;
        for (const Camera* c : cameras_)
            if (c->Object().CompareTag("MainCamera")) {
                // The first registered camera with the tag wins. Without one, the listener is left
                // as it was.
                audio->SetListener(c->GetTransform().Position(), c->GetTransform().Rotation());
                return;
            }
    });
}

RenderSystem::~RenderSystem() {
    engine_.RemoveHook(renderHook_);
    engine_.RemoveHook(unloadHook_);
    engine_.RemoveHook(listenerHook_);
    // Frees the cached handles through the renderer, which must therefore still exist here unless
    // it was detached earlier with SetRenderer(nullptr).
    SetRenderer(nullptr);
}

void RenderSystem::SetRenderer(Renderer* renderer) {
    // Setting the same renderer again keeps the caches.
    if (renderer == renderer_) return;
    if (renderer_) {
        // Handles mean something only to the renderer that issued them, so they are destroyed
        // through the old one before the pointer changes.
        for (auto& [key, cached] : textures_) renderer_->DestroyTexture(cached.texture);
        for (auto& [key, cached] : meshFiles_) renderer_->DestroyMesh(cached.mesh);
        for (auto& [camera, target] : targets_) renderer_->DestroyTexture(target.texture);
    }
    textures_.clear();
    meshFiles_.clear();
    targets_.clear();
    renderer_ = renderer;
    if (renderer_) renderer_->SetAntiAliasing(antiAliasing_);
}

void RenderSystem::SetAntiAliasing(AntiAliasing mode) {
    antiAliasing_ = mode;
    if (renderer_) renderer_->SetAntiAliasing(mode);
}

int RenderSystem::AddOverlayDrawer(std::function<void(Renderer&)> draw, int order) {
    const int id = nextDrawer_++;
    drawers_.push_back({id, order, std::move(draw)});
    // A stable sort keeps insertion order among equals: orders 0, 5, 0 added as ids 1, 2, 3 are
    // drawn as 1, 3, 2.
    std::stable_sort(drawers_.begin(), drawers_.end(), [](const Drawer& a, const Drawer& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlayDrawer(int id) {
    drawers_.erase(std::remove_if(drawers_.begin(), drawers_.end(), [id](const Drawer& d) { return d.id == id; }), drawers_.end());
}

// Looks the key up, checks that the entry still belongs to this owner, and calls load only for a
// new entry or a changed version.
TextureHandle RenderSystem::Cached(const void* key, const std::shared_ptr<void>& owner, unsigned version, bool repeat,
                                   const std::function<Image()>& load) {
    if (!renderer_ || !key) return {};
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        CachedTexture& c = it->second;
        if (c.owner.expired() || c.owner.lock() != owner) { // a new asset at a freed address
            renderer_->DestroyTexture(c.texture);
            textures_.erase(it);
        } else {
            // An entry whose first load gave no picture has no texture to update, so it stays
            // empty even when the version changes.
            if (c.version != version && c.texture) {
                renderer_->UpdateTexture(c.texture, load());
                c.version = version;
            }
            return c.texture;
        }
    }
    const Image image = load();
    // An empty image is cached as an empty handle, so a failing file is not read again on every
    // draw.
    CachedTexture c{owner, image.Empty() ? TextureHandle{} : renderer_->CreateTexture(image, true, repeat), version};
    textures_[key] = c;
    return c.texture;
}

TextureHandle RenderSystem::TextureOf(const std::shared_ptr<Sprite>& sprite, bool repeat) {
    if (!sprite) return {};
    // A tiled copy is a texture of its own (its edges wrap); the key just has to differ.
    const void* key = repeat ? static_cast<const void*>(reinterpret_cast<const char*>(sprite.get()) + 1) : sprite.get();
    // The version is fixed at 0, so a sprite's picture is uploaded once and never refreshed while
    // its entry lasts.
    return Cached(key, sprite, 0, repeat, [&] { return LoadImage(sprite->FilePath()); });
}

TextureHandle RenderSystem::TextureOf(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {};
    return Cached(texture.get(), texture, texture->Version(), false, [&] {
        Image image;
        image.width = texture->Width();
        image.height = texture->Height();
        image.pixels = texture->Pixels();
        // Makes the buffer exactly four elements per pixel, whatever the asset held: 64 by 32
        // gives 8192.
        image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
        return image;
    });
}

MeshHandle RenderSystem::MeshOf(const std::shared_ptr<MeshFile>& mesh) {
    if (!renderer_ || !mesh || !mesh->Ok()) return {};
    auto it = meshFiles_.find(mesh.get());
    if (it != meshFiles_.end()) {
        // An expired owner locks to null, which can't equal the non-null mesh, so this one
        // comparison also catches freed files.
        if (it->second.owner.lock() == mesh) return it->second.mesh;
        renderer_->DestroyMesh(it->second.mesh); // a new file at a freed address
        meshFiles_.erase(it);
    }
    const MeshHandle handle = renderer_->CreateMesh(mesh->Data());
    meshFiles_[mesh.get()] = {mesh, handle};
    return handle;
}

namespace {
// Erases the entries whose asset is gone, after `destroy` freed what the renderer held for them.
template <class Map, class Destroy>
void DropExpired(Map& map, Destroy&& destroy) {
    // The iterator advances only when nothing was erased, since erase already returns the next
    // entry.
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.owner.expired()) {
            destroy(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace

// Covers meshes as well as textures. The weak owners give no notice when an asset dies, so Render
// calls this periodically.
void RenderSystem::DropUnusedTextures() {
    DropExpired(meshFiles_, [&](const CachedMesh& c) { if (renderer_) renderer_->DestroyMesh(c.mesh); });
    DropExpired(textures_, [&](const CachedTexture& c) { if (renderer_) renderer_->DestroyTexture(c.texture); });
}

FrameSettings RenderSystem::Settings() const {
    // Prefers the main camera, then the earliest registered one that draws to the screen. With
    // neither, the null camera gives the default view.
    const Camera* camera = Camera::Main().Get();
    if (!camera)
        for (const Camera* c : cameras_)
            if (!c->DrawsToTexture()) {
                camera = c;
                break;
            }
    return SettingsFor(camera);
}

FrameSettings RenderSystem::SettingsFor(const Camera* camera) const {
    FrameSettings s;
    if (camera) s.camera = camera->View();
    if (!lights_.empty()) {
        // Only the earliest registered light counts. With none, the defaults of LightSettings
        // stay, so the scene is still lit.
        const Light& light = *lights_.front();
        s.light.direction = light.GetTransform().Forward();
        s.light.colour = glm::vec3(light.color);
        s.light.intensity = light.intensity;
    }
    s.light.ambientSky = glm::vec3(RenderSettings::AmbientSkyColor());
    s.light.ambientGround = glm::vec3(RenderSettings::AmbientGroundColor());
    s.fog.enabled = RenderSettings::Fog();
    s.fog.colour = RenderSettings::FogColor();
    s.fog.density = RenderSettings::FogDensity();
    // Pictures of cameras (the vehicle cards) keep their own background and no shadows.
    const RenderSettings::SkyValues& sky = RenderSettings::Sky();
    const bool screen = !camera || !camera->DrawsToTexture();
    s.sky.enabled = sky.on && screen;
    s.sky.zenith = glm::vec3(sky.zenith);
    s.sky.horizon = s.fog.enabled ? glm::vec3(s.fog.colour) : glm::vec3(sky.horizon);
    s.sky.sunSize = sky.sunSize;
    s.shadows.enabled = sky.shadows && screen;
    s.shadows.distance = sky.shadowDistance;
    return s;
}

// Returns the handle at once, but the picture is drawn in the next Render, so a caller must ask
// again every frame to keep it moving.
TextureHandle RenderSystem::TargetOf(const Camera& camera) {
    if (!renderer_ || !camera.DrawsToTexture()) return {};
    // Bounds each side separately: 4000 by 0 becomes 2048 by 1.
    const glm::ivec2 size = glm::clamp(glm::ivec2(camera.targetSize), glm::ivec2(1), glm::ivec2(2048));
    Target& t = targets_[&camera];
    if (t.texture && t.size != size) {
        renderer_->DestroyTexture(t.texture);
        t.texture = {};
    }
    if (!t.texture) {
        t.texture = renderer_->CreateRenderTarget(size);
        t.size = size;
    }
    t.wanted = true;
    return t.texture;
}

void RenderSystem::Render() {
    if (!renderer_) return;
    // Sweeps once every 600 frames, about ten seconds at 60 frames a second.
    if (Time::FrameCount() % 600 == 0) DropUnusedTextures();
    Renderer& r = *renderer_;
    // Pictures that widgets showed last frame, drawn before the screen's frame.
    for (auto it = targets_.begin(); it != targets_.end();) {
        // Compares addresses only, so a key whose camera has been destroyed is never dereferenced.
        const bool live = std::find(cameras_.begin(), cameras_.end(), it->first) != cameras_.end();
        if (!live) {
            r.DestroyTexture(it->second.texture);
            it = targets_.erase(it);
            continue;
        }
        if (it->second.wanted && it->second.texture) {
            FrameSettings settings = SettingsFor(it->first);
            settings.target = it->second.texture;
            r.BeginFrame(settings);
            SubmitWorld(r, settings);
            r.EndFrame();
        }
        // Without a new request the camera is skipped next time, but its texture keeps the last
        // picture.
        it->second.wanted = false;
        ++it;
    }
    const FrameSettings settings = Settings();
    lastView_ = settings.camera;
    r.BeginFrame(settings);
    SubmitWorld(r, settings);
    // Drawers run inside the screen's frame, so a TargetOf call here is served by the next Render.
    // They must not add or remove drawers, which would invalidate this loop.
    for (const Drawer& d : drawers_) d.draw(r);
    r.EndFrame();
}

// Runs once per view, and the view's settings matter here only for turning billboards.
void RenderSystem::SubmitWorld(Renderer& r, const FrameSettings& settings) {
    for (const MeshRenderer* m : meshes_) {
        MeshInstance inst;
        inst.mesh = m->mesh;
        if (m->model) {
            inst.file = MeshOf(m->model);
            // Skipping matters because an empty file handle would draw the built-in mesh instead.
            if (!inst.file) continue; // the file failed to load (reported then): nothing to draw
        }
        inst.material.texture = TextureOf(m->texture, true);
        inst.material.blend = m->renderMode;
        inst.material.unlit = m->unlit;
        inst.material.doubleSided = m->doubleSided;
        // Clamps before narrowing to 16 bits: 40000 becomes 32767 instead of wrapping to -25536.
        inst.material.sortingOrder = static_cast<std::int16_t>(std::clamp(m->sortingOrder, -32768, 32767));
        inst.model = m->ModelMatrix();
        inst.colour = m->color;
        inst.uvRect = {m->uvOffset.x, -m->uvOffset.y, m->tiling.x, m->tiling.y};
        r.DrawMesh(inst);
    }

    // Normalised because the matrix conversion expects a unit quaternion.
    const glm::mat4 facing = glm::mat4_cast(glm::normalize(settings.camera.rotation));
    for (const WorldSprite* s : sprites_) {
        MeshInstance inst;
        inst.mesh = MeshKind::Quad;
        inst.material.texture = TextureOf(s->sprite);
        inst.material.blend = s->renderMode;
        inst.material.unlit = s->unlit;
        inst.material.doubleSided = true;
        inst.material.sortingOrder = static_cast<std::int16_t>(std::clamp(s->sortingOrder, -32768, 32767));
        const Vector2 size = s->WorldSize(r.TextureSize(inst.material.texture));
        const Transform& t = s->GetTransform();
        // A billboard keeps its own position and scale but takes the camera's rotation in place of
        // its own.
        const glm::mat4 place = s->billboard
            ? glm::translate(glm::mat4(1.0f), t.Position()) * facing * glm::scale(glm::mat4(1.0f), t.LossyScale())
            : t.LocalToWorldMatrix();
        // The sprite's size is applied before the object's scale, so the two multiply: a 2 by 1
        // sprite at scale 3 covers 6 by 3 metres.
        inst.model = glm::scale(place, {size.x, size.y, 1.0f});
        inst.colour = s->color;
        // Offset 1 with scale -1 maps u = 0 to 1 and u = 1 to 0, which mirrors the picture.
        inst.uvRect = s->flipX ? glm::vec4(1, 0, -1, 1) : glm::vec4(0, 0, 1, 1);
        r.DrawMesh(inst);
    }

    for (const ParticleSystem* p : particles_) {
        // The shared buffer is cleared rather than recreated, so its capacity is reused across
        // systems and frames.
        particleScratch_.clear();
        p->Collect(particleScratch_);
        if (particleScratch_.empty()) continue;
        Material m;
        m.blend = BlendMode::Transparent;
        m.unlit = true;
        // Without a renderer part, particles stay untextured, transparent and in sorting order 0.
        // With one they are still unlit.
        if (const ParticleSystemRenderer* pr = p->Renderer()) {
            m.texture = TextureOf(pr->texture);
            m.blend = pr->renderMode;
            m.sortingOrder = static_cast<std::int16_t>(std::clamp(pr->sortingOrder, -32768, 32767));
        }
        r.DrawParticles(particleScratch_, m);
    }
}

} // namespace dt
