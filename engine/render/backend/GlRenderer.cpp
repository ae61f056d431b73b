// OpenGL 3.3 core renderer on an SDL2 window. Meshes are drawn instanced: every frame the
// submitted instances are grouped by mesh and material, all instance data goes up in one buffer,
// and each group is one draw call. The overlay is one vertex stream, one draw per texture run.
#include "engine/render/backend/GlRenderer.h"
#include "engine/render/backend/GlProgram.h"

#include "engine/core/Log.h"
#include "engine/render/CameraMath.h"
#include "engine/render/MeshData.h"
#include "engine/render/OverlayGeometry.h"
#include "engine/render/ViewVolume.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dt {
namespace {

// EndFrame flushes after opaque groups 8, 16, 24 and so on; blended runs are not counted.
constexpr std::size_t kFlushEveryRuns = 8;

// Light and fog are worked out per fragment: one directional light with shadows from the sun's
// depth map, a sky/ground ambient by the way the surface faces, and exponential-squared fog.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColour;
layout(location = 8) in vec4 iUvRect;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uShadowClip;
out vec2 vUv;
out vec4 vColour;
out vec3 vNormal;
out vec3 vViewPosition;
out vec3 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec4 view = uView * world;
    vViewPosition = view.xyz;
    // The inverse transpose of a rotation times a scale: the same axes, each divided by its
    // squared length (the fragment normalises). Cheaper than inverting per vertex.
    vec3 axes = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(axes, vec3(1e-12)));
#ifdef SHADOWS
    vShadow = (uShadowClip * world).xyz * 0.5 + 0.5;
#else
    vShadow = vec3(0.0);
#endif
    vUv = iUvRect.xy + aUv * iUvRect.zw;
    vColour = iColour;
    gl_Position = uProjection * view;
}
)";

// Compiled in variants, because llvmpipe runs both sides of a branch on a uniform: CUTOUT for
// pictures with holes (a shader that can discard loses the early depth test that spares hidden
// fragments their shading), TEXTURED, and SHADOWS (the shadow map's tap costs every pixel).
const char* kMeshFragment = R"(
in vec2 vUv;
in vec4 vColour;
in vec3 vNormal;
in vec3 vViewPosition;
in vec3 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform bool uUnlit;
uniform float uShadowTexel;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform bool uFog;
uniform vec3 uFogColour;
uniform float uFogDensity;
out vec4 fragColour;
float Sunlit(float facing) {
#ifndef SHADOWS
    return 1.0;
#else
    if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
    // Steeper faces need a larger bias against shadowing themselves.
    float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - facing));
    // One tap: the sampler compares and filters 2 x 2 texels, which softens the edge enough.
    float lit = texture(uShadowMap, vec3(vShadow.xy, vShadow.z - bias));
    // Fade out toward the edge of the map rather than stop at a line.
    vec2 edge = min(vShadow.xy, 1.0 - vShadow.xy);
    return mix(1.0, lit, clamp(min(edge.x, edge.y) * 20.0, 0.0, 1.0));
#endif
}
void main() {
    vec4 c = vColour;
#ifdef TEXTURED
    c *= texture(uTexture, vUv);
#endif
#ifdef CUTOUT
    if (c.a < 0.5) discard;
#endif
    if (!uUnlit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float facing = max(dot(n, uToLight), 0.0);
        // Sky light still reaches into shadows: they keep 40% of the sun.
        float direct = facing > 0.0 ? facing * (0.4 + 0.6 * Sunlit(facing)) : 0.0;
        c.rgb *= mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uLightColour * direct;
    }
    if (uFog) {
        float d = length(vViewPosition) * uFogDensity;
        c.rgb = mix(uFogColour, c.rgb, exp(-d * d));
    }
    fragColour = c;
}
)";

// Depth only, from the sun.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uShadowClip;
void main() { gl_Position = uShadowClip * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0)); }
)";

// Has no outputs, because the shadow framebuffer has no colour attachment; depth is written
// without the shader's help.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky: one triangle over the screen at the far plane, drawn after the opaque meshes so that
// only the pixels they left are shaded. Zenith colour fading to the horizon, a darker band
// below it, and the sun's disc with a glow around it.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseClip;   // clip space to a world direction (the view without its position)
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseClip * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The horizon colour blends to the zenith as d.y goes from 0 to 1. Below the horizon the darker
// band is complete at d.y = -1/6. A uSunCos of 1 leaves out the glow as well as the disc.
const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToLight;
uniform vec3 uSunColour;
uniform float uSunCos;   // cosine of the disc's radius; 1: no disc
out vec4 fragColour;
void main() {
    vec3 d = normalize(vRay);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6)) : mix(uHorizon, uHorizon * 0.8, min(-d.y * 6.0, 1.0));
    float toSun = dot(d, uToLight);
    if (uSunCos < 1.0) {
        float disc = smoothstep(uSunCos - 0.00015, uSunCos + 0.00015, toSun);
        float glow = pow(max(toSun, 0.0), 200.0) * 0.5 + pow(max(toSun, 0.0), 12.0) * 0.12;
        c = mix(c + uSunColour * glow, vec3(1.0, 0.98, 0.9) * max(uSunColour, vec3(1.0)), disc);
    }
    fragColour = vec4(c, 1.0);
}
)";

// Takes pixels with the origin at the top left: on a 1280 x 720 frame (0, 0) becomes (-1, 1) and
// (640, 360) becomes (0, 0).
const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One shader serves pictures, text and plain fills, because a fill samples a white texel and keeps
// just its vertex colour.
const char* kOverlayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() { fragColour = vColour * texture(uTexture, vUv); }
)";

// A soft round spot, the picture of particles that have no texture of their own.
Image SoftSpot() {
    const int n = 64;
    // White even where fully transparent, so that filtering and mipmaps do not pull a dark rim
    // into the spot.
    Image image(n, n, {255, 255, 255, 0});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured at pixel centres, which keeps the spot symmetric: x = 0 gives -0.984 and x
            // = 63 gives 0.984.
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
            // Corners lie farther out than 1; the clamp makes them fully transparent rather than
            // letting the square below rise again.
            const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            // Falls off faster than a straight line: halfway out, r = 0.5 gives 0.25, stored as
            // alpha 63.
            const float a = (1.0f - r) * (1.0f - r);
            image.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f)});
        }
    return image;
}

} // namespace

// A renderer whose Open fails is destroyed on return, and its destructor takes down the part that
// was started. The reason is copied out only when the caller passed a string for it.
std::unique_ptr<Renderer> CreateGlRenderer(const WindowOptions& options, std::string* error) {
    auto renderer = std::make_unique<GlRenderer>();
    std::string why;
    if (!renderer->Open(options, why)) {
        if (error) *error = why;
        return nullptr;
    }
    return renderer;
}

// Takes things down in the reverse of the order in which Open made them: GL objects while the
// context is current, then the context, the window and the video subsystem. glDelete calls ignore
// the name 0, so most members need no test.
GlRenderer::~GlRenderer() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        for (const Texture& t : textures_)
            if (t.id) glDeleteTextures(1, &t.id);
        for (const Mesh& m : meshes_) {
            if (!m.vao) continue;
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        glDeleteBuffers(1, &instanceVbo_);
        glDeleteVertexArrays(1, &overlayVao_);
        glDeleteBuffers(1, &overlayVbo_);
        for (const MeshProgram& p : meshPrograms_) glDeleteProgram(p.id);
        glDeleteProgram(overlayProgram_);
        glDeleteProgram(shadowProgram_.id);
        glDeleteProgram(sky_.id);
        glDeleteVertexArrays(1, &skyVao_);
        if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
        // Must come before the context goes, because the post-process owns GL objects of its own.
        post_.Close();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Works in stages: window and context, shader programs, built-in meshes, overlay buffers, then the
// font and stock textures. Each failure sets error and returns at once without undoing earlier
// stages; that is left to the destructor.
bool GlRenderer::Open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    // Set as soon as the subsystem is up, so that the destructor shuts it down even when a later
    // step fails.
    videoStarted_ = true;
    // SDL reads these attributes when the window and context are created; setting them afterwards
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // With high-DPI allowed the drawable can have more pixels than the window's nominal size,
    // which is why frames are sized by DrawableSize and not by the options.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    const int w = std::clamp(options.width, 16, 16384), h = std::clamp(options.height, 16, 16384);
    // Multisampled pixels smooth the edges; where the display cannot give them, go without.
    samples_ = std::clamp(options.samples, 0, 16);
    // Runs at most twice. Asking for 4 samples and failing sets samples_ to 0 and tries again;
    // with 0 the loop ends whether or not it worked, and the tests below report what is missing.
    for (;;) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples_ > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples_);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if ((window_ && context_) || samples_ == 0) break;
        // The sample count belongs to the window's pixel format, so a failed context means making
        // a new window as well.
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        samples_ = 0;
    }
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy gives the version as ten times the major number plus the minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available (found " + std::to_string(epoxy_gl_version()) + ")";
        return false;
    }
    // A refusal is not treated as an error, since the renderer works with or without waiting for
    // the display.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description_ = rendererName + ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Assumed to be hardware unless the driver's name contains one of the known software
    // rasterisers.
    onGpu_ = true;
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (rendererName.find(software) != std::string::npos) onGpu_ = false;

    // The variant number is a set of three bits, and every combination is built now, so DrawRun
    // can index the array directly and no frame stops to compile.
    for (int variant = 0; variant < kMeshVariants; ++variant) {
        MeshProgram* p = &meshPrograms_[variant];
        // A version directive has to come before everything else in a shader, so it is written
        // here, ahead of the defines, and the shared mesh sources carry none.
        std::string source = "#version 330 core\n";
        if (variant & kCutoutVariant) source += "#define CUTOUT\n";
        if (variant & kTexturedVariant) source += "#define TEXTURED\n";
        if (variant & kShadowsVariant) source += "#define SHADOWS\n";
        const std::string vertex = source + kMeshVertex;
        source += kMeshFragment;
        p->id = Link(vertex.c_str(), source.c_str(), error);
        if (!p->id) return false;
        // A uniform that a variant does not use has location -1, and GL ignores writes to it. That
        // lets EndFrame set the same list for each variant.
        auto loc = [p](const char* name) { return glGetUniformLocation(p->id, name); };
        p->view = loc("uView");
        p->projection = loc("uProjection");
        p->texture = loc("uTexture");
        p->unlit = loc("uUnlit");
        p->toLight = loc("uToLight");
        p->lightColour = loc("uLightColour");
        p->ambientSky = loc("uAmbientSky");
        p->ambientGround = loc("uAmbientGround");
        p->fog = loc("uFog");
        p->fogColour = loc("uFogColour");
        p->fogDensity = loc("uFogDensity");
        p->shadowClip = loc("uShadowClip");
        p->shadowMap = loc("uShadowMap");
        p->shadowTexel = loc("uShadowTexel");
    }
    shadowProgram_.id = Link(kShadowVertex, kShadowFragment, error);
    if (!shadowProgram_.id) return false;
    shadowProgram_.clip = glGetUniformLocation(shadowProgram_.id, "uShadowClip");
    sky_.id = Link(kSkyVertex, kSkyFragment, error);
    if (!sky_.id) return false;
    for (auto [slot, name] : {std::pair{&sky_.inverseClip, "uInverseClip"}, {&sky_.zenith, "uZenith"}, {&sky_.horizon, "uHorizon"},
                              {&sky_.toLight, "uToLight"}, {&sky_.sunColour, "uSunColour"}, {&sky_.sunCos, "uSunCos"}})
        *slot = glGetUniformLocation(sky_.id, name);
    // Without attributes, like the one in the post-process: the sky's corners come from
    // gl_VertexID, but core GL still wants a vertex array bound.
    glGenVertexArrays(1, &skyVao_);
    if (samples_ > 0) glEnable(GL_MULTISAMPLE);
    overlayProgram_ = Link(kOverlayVertex, kOverlayFragment, error);
    if (!overlayProgram_) return false;
    overlayU_.screen = glGetUniformLocation(overlayProgram_, "uScreen");
    overlayU_.texture = glGetUniformLocation(overlayProgram_, "uTexture");
    if (!post_.Open(error)) return false;

    glGenBuffers(1, &instanceVbo_);
    // The built-in meshes take slots 0 to kMeshKindCount - 1 in the order of the enum, so SlotOf
    // can use a MeshKind as an index and CreateMesh starts looking for room after them.
    for (int k = 0; k < kMeshKindCount; ++k) meshes_.push_back(UploadMesh(BuildMesh(static_cast<MeshKind>(k))));

    glGenVertexArrays(1, &overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    // The vertex array remembers the layout and the buffer, so EndFrame has only to bind it and
    // refill overlayVbo_.
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, colour)));
    glBindVertexArray(0);

    textures_.emplace_back(); // slot 0 is "no texture"
    // A missing font does not stop the renderer. A small white picture takes the atlas's place,
    // with its middle as the white texel, so plain overlay quads still draw while DrawText draws
    // nothing.
    if (font_.Load(kDefaultFontPath)) {
        fontTexture_ = CreateTexture(font_.AtlasImage(), true, false);
        whiteUv_ = font_.WhiteUv();
    } else {
        fontTexture_ = CreateTexture(Image(4, 4, {255, 255, 255, 255}), false, false);
        whiteUv_ = {0.5f, 0.5f};
    }
    // Also what TextureId falls back to when a handle no longer names a texture.
    whiteTexture_ = CreateTexture(Image(4, 4, {255, 255, 255, 255}), false, true);
    particleTexture_ = CreateTexture(SoftSpot(), true, false);
    return true;
}

// Needs instanceVbo_ to exist already. Records the mesh's own attributes in a vertex array and
// adds its size to meshBytes_, so a caller that throws the mesh away must subtract it again.
GlRenderer::Mesh GlRenderer::UploadMesh(const MeshData& data) {
    Mesh m;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The index buffer binding is stored in the vertex array, so this has to happen while m.vao is
    // bound; DrawRun then never binds it itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Locations 3 to 8 are four matrix columns, the colour and the uv rectangle. A divisor of 1
    // moves them on once an instance instead of once a vertex. Their addresses are left to
    // PointInstances, since they change with each run.
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.bytes = static_cast<long long>(data.vertices.size() * sizeof(MeshVertex) + data.indices.size() * sizeof(std::uint32_t));
    // Measured once here, so DrawMesh only has to transform a sphere for each instance.
    m.bound = BoundOf(data);
    meshBytes_ += m.bytes;
    return m;
}

// Returns an empty handle for a mesh that cannot be drawn. Indices are checked because GL would
// otherwise fetch outside the vertex buffer: with 4 vertices, an index of 4 is refused.
MeshHandle GlRenderer::CreateMesh(const MeshData& data) {
    if (data.vertices.empty() || data.indices.empty()) return {};
    for (std::uint32_t i : data.indices)
        if (i >= data.vertices.size()) return {};
    const Mesh m = UploadMesh(data);
    // Reuse a freed slot past the built-in meshes so handles stay small.
    for (std::size_t i = kMeshKindCount; i < meshes_.size(); ++i)
        if (!meshes_[i].vao) {
            meshes_[i] = m;
            return {static_cast<std::uint32_t>(i)};
        }
    // The largest index that fits the key is 65535. At 65536 slots a new one would share its key
    // with slot 0, so the mesh that was just uploaded is taken back, including its bytes.
    if (meshes_.size() > 0xffffu) { // the group key holds 16 bits of mesh
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        meshBytes_ -= m.bytes;
        return {};
    }
    meshes_.push_back(m);
    return {static_cast<std::uint32_t>(meshes_.size() - 1)};
}

void GlRenderer::DestroyMesh(MeshHandle handle) {
    // Slots below kMeshKindCount are the built-in meshes and cannot be destroyed; an id of 0, the
    // empty handle, ends here too.
    if (handle.id < kMeshKindCount || handle.id >= meshes_.size()) return;
    Mesh& m = meshes_[handle.id];
    if (!m.vao) return;
    meshBytes_ -= m.bytes;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    // A zero vao marks the slot as free, both for CreateMesh to reuse and for DrawRun to skip.
    m = {};
    // Instances of this frame that still name it are dropped at EndFrame.
}

// A mesh from a file takes precedence over the built-in kind. Anything that is out of range or
// destroyed gives -1, so callers never index meshes_ with a stale handle.
long long GlRenderer::SlotOf(const MeshInstance& instance) const {
    if (instance.file) {
        const std::uint32_t id = instance.file.id;
        return id >= kMeshKindCount && id < meshes_.size() && meshes_[id].vao ? static_cast<long long>(id) : -1;
    }
    // The enum is range-checked as a number, because a value from data could lie outside its named
    // members.
    const int kind = static_cast<int>(instance.mesh);
    return kind >= 0 && kind < kMeshKindCount ? kind : -1;
}

glm::ivec2 GlRenderer::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1 x 1, because BeginFrame divides by the height for the aspect ratio.
    return {std::max(w, 1), std::max(h, 1)};
}

// Makes the GL object and finds it a slot, then leaves the pixels and the byte count to
// UpdateTexture. An empty image gives an empty handle.
TextureHandle GlRenderer::CreateTexture(const Image& image, bool smooth, bool repeat) {
    if (image.Empty()) return {};
    Texture t;
    t.smooth = smooth;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // smooth decides on mipmaps as well as filtering, so it is kept in the slot: a mipmapped
    // filter without its levels would make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Reuse a freed slot so handles stay small.
    std::size_t slot = 0;
    // Starts at 1, which lets 0 mean that no free slot was found.
    for (std::size_t i = 1; i < textures_.size(); ++i)
        if (!textures_[i].id) { slot = i; break; }
    if (!slot) {
        slot = textures_.size();
        textures_.push_back(t);
    } else {
        textures_[slot] = t;
    }
    TextureHandle handle{static_cast<std::uint32_t>(slot)};
    UpdateTexture(handle, image);
    return handle;
}

// The image may differ in size from the old one, since glTexImage2D replaces the whole storage.
// Handles that are empty, out of range or freed are ignored, as are empty images.
void GlRenderer::UpdateTexture(TextureHandle handle, const Image& image) {
    if (!handle || handle.id >= textures_.size() || !textures_[handle.id].id || image.Empty()) return;
    Texture& t = textures_[handle.id];
    t.size = {image.width, image.height};
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // The smaller levels still show the old picture until they are built again from the new base.
    if (t.smooth) glGenerateMipmap(GL_TEXTURE_2D);
    // A mipmap chain adds a third to the base level.
    const long long base = 4LL * image.width * image.height;
    // Adds the difference from what the slot used before. A smooth 64 x 64 picture counts 16384 *
    // 4 / 3 = 21845 bytes; uploading it again at the same size adds 0.
    textureBytes_ += (t.smooth ? base * 4 / 3 : base) - t.bytes;
    t.bytes = t.smooth ? base * 4 / 3 : base;
}

TextureHandle GlRenderer::CreateRenderTarget(glm::ivec2 size) {
    // Zero and negative sizes become 1, and no side goes beyond 4096.
    size = glm::clamp(size, glm::ivec2(1), glm::ivec2(4096));
    Image blank(size.x, size.y, {0, 0, 0, 0});
    // Made without smoothing so that it has no mipmaps, which would be out of date after each
    // drawing. Linear filtering is then set by hand below.
    const TextureHandle handle = CreateTexture(blank, false, false);
    if (!handle) return {};
    // Taken after CreateTexture, which may grow textures_ and so move its elements.
    Texture& t = textures_[handle.id];
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    // Added to the slot's own count too, so that DestroyTexture subtracts colour and depth
    // together.
    t.bytes += 4LL * size.x * size.y; // the depth buffer
    textureBytes_ += 4LL * size.x * size.y;
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // The framebuffer and depth buffer are already stored in the slot, so the ordinary path
        // frees them and corrects the byte count.
        DestroyTexture(handle);
        return {};
    }
    return handle;
}

void GlRenderer::DestroyTexture(TextureHandle handle) {
    if (!handle || handle.id >= textures_.size() || !textures_[handle.id].id) return;
    // The three stock textures stay for the renderer's life, because overlay fills, TextureId and
    // DrawParticles fall back on them.
    if (handle == fontTexture_ || handle == whiteTexture_ || handle == particleTexture_) return;
    if (textures_[handle.id].framebuffer) glDeleteFramebuffers(1, &textures_[handle.id].framebuffer);
    if (textures_[handle.id].depth) glDeleteRenderbuffers(1, &textures_[handle.id].depth);
    glDeleteTextures(1, &textures_[handle.id].id);
    textureBytes_ -= textures_[handle.id].bytes;
    // Clears the id, which marks the slot as free. A handle kept by a caller may therefore come to
    // name a different texture once the slot is reused.
    textures_[handle.id] = {};
}

glm::ivec2 GlRenderer::TextureSize(TextureHandle handle) const {
    if (!handle || handle.id >= textures_.size()) return {0, 0};
    return textures_[handle.id].size;
}

// White is the fallback because the shaders multiply by the texture: the draw keeps its plain
// colour instead of turning black.
GLuint GlRenderer::TextureId(TextureHandle handle) const {
    if (handle && handle.id < textures_.size() && textures_[handle.id].id) return textures_[handle.id].id;
    return textures_[whiteTexture_.id].id;
}

// Equal keys mean that instances can share a draw call. The sorting order goes through 16 unsigned
// bits first: -1 becomes 65535 and stays in bits 20 to 35, where a sign-extended value would
// overwrite the texture bits above. Colour is not part of the key, as it travels with each
// instance.
std::uint64_t GlRenderer::GroupKey(MeshSlot mesh, const Material& m) {
    // mesh 16 bits, blend 2, unlit 1, double-sided 1, sorting order 16, texture 28.
    return static_cast<std::uint64_t>(mesh & 0xffffu) | (static_cast<std::uint64_t>(m.blend) << 16) |
           (static_cast<std::uint64_t>(m.unlit) << 18) | (static_cast<std::uint64_t>(m.doubleSided) << 19) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(m.sortingOrder)) << 20) |
           (static_cast<std::uint64_t>(m.texture.id & 0xfffffffu) << 36);
}

// Answers 0, which GL takes as the window, when there is no target or the handle names an ordinary
// texture without a framebuffer.
GLuint GlRenderer::TargetFramebuffer() const {
    const TextureHandle t = frame_.target;
    return t && t.id < textures_.size() ? textures_[t.id].framebuffer : 0;
}

glm::ivec2 GlRenderer::FrameSize() const {
    return TargetFramebuffer() ? textures_[frame_.target.id].size : DrawableSize();
}

// A multisampled window already smooths its edges: four more samples offscreen would not add to it.
void GlRenderer::SetAntiAliasing(AntiAliasing mode) {
    antiAliasing_ = mode == AntiAliasing::Multisample4x && samples_ > 0 ? AntiAliasing::Off : mode;
}

// Has to come before the frame's Draw calls: they measure distances with view_ and add to the
// lists that are emptied here.
void GlRenderer::BeginFrame(const FrameSettings& settings) {
    frame_ = settings;
    const glm::ivec2 size = FrameSize();
    view_ = ViewMatrix(settings.camera);
    projection_ = ProjectionMatrix(settings.camera, static_cast<float>(size.x) / static_cast<float>(size.y));
    // A render target is read as a picture, top row first: draw it upside down.
    if (TargetFramebuffer()) projection_ = glm::scale(glm::mat4(1.0f), {1.0f, -1.0f, 1.0f}) * projection_;
    // The groups themselves stay, so a scene that looks like the last frame finds its groups and
    // their allocated space again. Those still empty at EndFrame are removed there.
    for (Group& g : opaque_) {
        g.instances.clear();
        g.bounds.clear();
    }
    transparent_.clear();
    overlay_.clear();
    overlayRuns_.clear();
}

// Copies the matrix column by column, the order in which PointInstances describes it to the
// shader.
GlRenderer::InstanceData GlRenderer::MakeInstance(const glm::mat4& model, glm::vec4 colour, glm::vec4 uvRect) {
    InstanceData d;
    std::memcpy(d.model, glm::value_ptr(model), sizeof d.model);
    std::memcpy(d.colour, glm::value_ptr(colour), sizeof d.colour);
    std::memcpy(d.uvRect, glm::value_ptr(uvRect), sizeof d.uvRect);
    return d;
}

// Sorts an instance into one of two lists. Blended ones become a batch each, so that they can be
// ordered by distance; the others join the group with their mesh and material. Nothing reaches GL
// before EndFrame.
void GlRenderer::DrawMesh(const MeshInstance& instance) {
    const long long found = SlotOf(instance);
    if (found < 0) return;
    const auto slot = static_cast<MeshSlot>(found);
    const InstanceData data = MakeInstance(instance.model, instance.colour, instance.uvRect);
    const glm::vec4 bound = WorldBound(instance.model, meshes_[slot].bound);
    if (instance.material.blend == BlendMode::Transparent) {
        // The fourth column of the model matrix is the object's position, so this is the straight
        // distance from the camera to its origin.
        const glm::vec3 at = glm::vec3(view_ * instance.model[3]);
        transparent_.push_back({slot, instance.material, {data}, glm::length(at), bound});
        return;
    }
    const std::uint64_t key = GroupKey(slot, instance.material);
    // Neighbouring submissions often share a material, so the last group is tried first and the
    // list is searched only when the key differs.
    if (lastGroup_ >= opaque_.size() || opaque_[lastGroup_].key != key) {
        lastGroup_ = opaque_.size();
        for (std::size_t i = 0; i < opaque_.size(); ++i)
            if (opaque_[i].key == key) { lastGroup_ = i; break; }
        if (lastGroup_ == opaque_.size()) opaque_.push_back({key, slot, instance.material, {}, {}});
    }
    // instances and bounds grow together; EndFrame uses one index for both when it culls.
    opaque_[lastGroup_].instances.push_back(data);
    opaque_[lastGroup_].bounds.push_back(bound);
}

// Turns the particles into one batch of camera-facing quads. A blended cloud is sorted as a unit
// against other batches, by the distance of its average position, and inside itself particle by
// particle.
void GlRenderer::DrawParticles(std::span<const Particle> particles, const Material& material) {
    if (particles.empty()) return;
    Material m = material;
    if (!m.texture) m.texture = particleTexture_;
    // The spot's shape is in its alpha, which an opaque draw would ignore, showing full squares.
    // Cutout drops the fragments below half.
    if (m.blend == BlendMode::Opaque) m.blend = BlendMode::Cutout;
    const glm::mat4 facing = glm::mat4_cast(glm::normalize(frame_.camera.rotation));
    // Far to near, so that blended squares cover one another correctly.
    std::vector<std::pair<float, const Particle*>> order;
    order.reserve(particles.size());
    glm::vec3 centre{0.0f};
    for (const Particle& p : particles) {
        // View-space z grows away from the camera, so sorting from high to low puts the farthest
        // particle first. The pointers stay good because the span is not changed in this call.
        order.push_back({(view_ * glm::vec4(p.position, 1.0f)).z, &p});
        centre += p.position;
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto quad = static_cast<MeshSlot>(MeshKind::Quad);
    // Particles are not culled one by one: a NaN sphere always passes.
    Batch batch{quad, m, {}, glm::length(glm::vec3(view_ * glm::vec4(centre / static_cast<float>(particles.size()), 1.0f))),
                glm::vec4(std::nanf(""))};
    batch.instances.reserve(particles.size());
    for (const auto& [depth, p] : order) {
        // Read from the right: the quad is scaled, rolled about its own z axis, turned to the
        // camera and then moved. Rolling after the turn would spin it about a world axis instead.
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), p->position) * facing *
                                glm::rotate(glm::mat4(1.0f), glm::radians(p->rotation), glm::vec3(0, 0, 1)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(p->size));
        batch.instances.push_back(MakeInstance(model, p->colour, {0, 0, 1, 1}));
    }
    // Set before the key is computed, so these particles cannot join a group of single-sided
    // quads.
    m.doubleSided = true;
    batch.material = m;
    if (m.blend == BlendMode::Transparent) {
        transparent_.push_back(std::move(batch));
    } else {
        // Cutout particles need no order: they join the opaque group of their material.
        const std::uint64_t key = GroupKey(quad, m);
        auto it = std::find_if(opaque_.begin(), opaque_.end(), [key](const Group& g) { return g.key == key; });
        if (it == opaque_.end()) {
            opaque_.push_back({key, quad, m, {}, {}});
            it = opaque_.end() - 1;
        }
        it->instances.insert(it->instances.end(), batch.instances.begin(), batch.instances.end());
        // Adds NaN spheres for the new instances and keeps the bounds that were there, so that
        // both lists have the same length again.
        it->bounds.resize(it->instances.size(), glm::vec4(std::nanf("")));
    }
}

// A quad without a live texture is drawn from the white texel in the font's atlas. Plain panels
// and the text on them can then share one run instead of switching textures back and forth.
void GlRenderer::DrawOverlay(const OverlayQuad& quad) {
    const bool textured = static_cast<bool>(quad.texture) && quad.texture.id < textures_.size() && textures_[quad.texture.id].id;
    const TextureHandle texture = textured ? quad.texture : fontTexture_;
    const glm::vec4 uv = textured ? quad.uv : glm::vec4(whiteUv_, whiteUv_);
    const std::size_t before = overlay_.size();
    BuildOverlayTriangles(quad, uv, overlay_);
    // A quad that yielded no triangles neither starts a run nor counts in the statistics.
    if (overlay_.size() == before) return;
    AddOverlayRun(texture, before);
    ++overlayQuadCount_;
}

// Extends the last run and no earlier one, because the order of submission is the order of
// painting. Font, font, picture, font makes three runs; merging the last with the first would put
// it under the picture.
void GlRenderer::AddOverlayRun(TextureHandle texture, std::size_t first) {
    const auto count = static_cast<GLsizei>(overlay_.size() - first);
    if (!overlayRuns_.empty() && overlayRuns_.back().texture == texture) overlayRuns_.back().count += count;
    else overlayRuns_.push_back({texture, static_cast<GLint>(first), count});
}

// Returns the box of the laid-out text, so a caller can place things around it. Without a font it
// draws nothing and returns 0 x 0.
glm::vec2 GlRenderer::DrawText(std::string_view text, glm::vec2 position, const TextStyle& style) {
    if (!font_.Loaded()) return {0, 0};
    glyphs_.clear();
    const glm::vec2 box = font_.Layout(text, style.size, position, static_cast<int>(style.align), &glyphs_);
    const std::size_t before = overlay_.size();
    for (const FontAtlas::GlyphQuad& g : glyphs_) {
        // p0 and p1 are opposite corners; b and d mix their coordinates to get the other two.
        const OverlayVertex a{g.p0, g.uv0, style.colour}, b{{g.p1.x, g.p0.y}, {g.uv1.x, g.uv0.y}, style.colour};
        const OverlayVertex c{g.p1, g.uv1, style.colour}, d{{g.p0.x, g.p1.y}, {g.uv0.x, g.uv1.y}, style.colour};
        // Two triangles without an index buffer, so five glyphs add 30 vertices.
        overlay_.insert(overlay_.end(), {a, b, c, a, c, d});
    }
    if (overlay_.size() > before) AddOverlayRun(fontTexture_, before);
    return box;
}

glm::vec2 GlRenderer::MeasureText(std::string_view text, float size) const { return font_.Measure(text, size); }

// Moves the instance attributes to the run's first entry. OpenGL 3.3 has no draw call with a first
// instance, so the offset goes into the pointers. The mesh's vertex array and instanceVbo_ must be
// bound, as the calls act on both. Matrix columns lie 16 bytes apart.
void GlRenderer::PointInstances(std::size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    const std::size_t base = first * sizeof(InstanceData);
    for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, model) + col * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, colour)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, uvRect)));
}

// Draws count instances that start at entry first of the uploaded buffer. The shared uniforms have
// been set by EndFrame; only what depends on the material changes here.
void GlRenderer::DrawRun(MeshSlot mesh, const Material& material, std::size_t first, std::size_t count) {
    if (mesh >= meshes_.size() || !meshes_[mesh].vao) return; // destroyed since it was submitted
    const Mesh& m = meshes_[mesh];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    PointInstances(first);
    const bool textured = static_cast<bool>(material.texture) && material.texture.id < textures_.size() && textures_[material.texture.id].id;
    // Picks the program from the same three bits that Open compiled by. A texture that has been
    // destroyed chooses the untextured variant.
    const int variant = (material.blend == BlendMode::Cutout ? kCutoutVariant : 0) | (textured ? kTexturedVariant : 0) |
                        (shadowsThisFrame_ ? kShadowsVariant : 0);
    const MeshProgram& program = meshPrograms_[variant];
    // Changing programs is costly, so the last one is remembered. Code that binds another program
    // directly resets current_ to null, or the test would pass wrongly.
    if (current_ != &program) {
        glUseProgram(program.id);
        current_ = &program;
    }
    if (textured) glBindTexture(GL_TEXTURE_2D, TextureId(material.texture));
    glUniform1i(program.unlit, material.unlit);
    if (material.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    stats_.drawCalls += 1;
    stats_.instances += static_cast<int>(count);
    // Three indices a triangle: a mesh of 36 indices drawn 10 times counts 120.
    stats_.triangles += static_cast<long long>(m.indexCount / 3) * static_cast<long long>(count);
}

// Does the frame's drawing. It culls and sorts the lists, gathers the visible instances and the
// shadow casters in one upload, and draws in a fixed order: shadow map, opaque groups, sky,
// blended batches, anti-aliasing, overlay. The draw loops walk the lists in the order in which
// they were uploaded and keep a running offset, so the two orders must stay the same.
void GlRenderer::EndFrame() {
    stats_ = {};
    stats_.textureBytes = textureBytes_;
    stats_.meshBytes = meshBytes_;
    stats_.overlayQuads = overlayQuadCount_;
    // Counted while the frame was submitted, so it is copied to the statistics and then reset for
    // the next one.
    overlayQuadCount_ = 0;
    const glm::ivec2 size = FrameSize();
    const bool toTarget = TargetFramebuffer() != 0;
    // The screen's world goes through the anti-aliasing target when there is one.
    const GLuint framebuffer = toTarget ? TargetFramebuffer() : post_.Begin(antiAliasing_, size);

    // Only what touches the view goes up, opaque instances near to far so that the depth test
    // spares the shading of what is hidden. All instances of the frame share one buffer: the
    // visible opaque groups, the blended batches, then the sun's casters.
    const Frustum frustum = FrustumOf(projection_ * view_);
    // The third row of the view matrix is enough for depth. One dot product replaces a full
    // transform in a sort that compares many times.
    const glm::vec3 viewZ{view_[0][2], view_[1][2], view_[2][2]};
    const float viewZ0 = view_[3][2];
    auto depth = [&](const InstanceData& d) { return viewZ.x * d.model[12] + viewZ.y * d.model[13] + viewZ.z * d.model[14] + viewZ0; };
    upload_.clear();
    visible_.assign(opaque_.size(), 0);
    // Per group: its instances in view, near to far, and how near its nearest one is.
    order_.clear();
    std::vector<std::pair<float, std::size_t>>& groupOrder = groupOrder_;
    groupOrder.clear();
    // Where each group's part of order_ begins. Groups with 3, 0 and 2 visible instances give 0,
    // 3, 3 and 5.
    std::vector<std::size_t> starts(opaque_.size() + 1, 0);
    for (std::size_t gi = 0; gi < opaque_.size(); ++gi) {
        const Group& g = opaque_[gi];
        starts[gi] = order_.size();
        for (std::uint32_t i = 0; i < g.instances.size(); ++i)
            if (Touches(frustum, g.bounds[i])) order_.push_back(i);
        const auto begin = order_.begin() + static_cast<std::ptrdiff_t>(starts[gi]);
        // Sorts just the part this group has added; the groups before it keep their order.
        std::sort(begin, order_.end(), [&](std::uint32_t x, std::uint32_t y) { return depth(g.instances[x]) < depth(g.instances[y]); });
        visible_[gi] = order_.size() - starts[gi];
        // The near edge of the nearest instance: the car the camera sits in comes before the city.
        float nearest = 0.0f;
        if (visible_[gi]) {
            const float radius = g.bounds[*begin].w; // NaN for particles, which have no bound
            // May be negative: a depth of 3 with a radius of 4 gives -1, so something that
            // surrounds the camera comes ahead of a small object at depth 1.
            nearest = depth(g.instances[*begin]) - (std::isnan(radius) ? 0.0f : radius);
        }
        const bool plane = g.mesh == static_cast<MeshSlot>(MeshKind::Plane);
        // Groups with nothing in view are left out, so they cost no draw call. Planes get the
        // largest float, which sends them to the end of the sort.
        if (visible_[gi]) groupOrder.push_back({plane ? std::numeric_limits<float>::max() : nearest, gi});
    }
    starts[opaque_.size()] = order_.size();
    // Groups whose nearest instance is nearest draw first, so that what they cover is never
    // shaded; planes (the ground) last.
    std::stable_sort(groupOrder.begin(), groupOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Copied in drawing order and not in the order of opaque_, because the draw loop adds up
    // visible_ along the same list to find each group's first instance.
    for (const auto& [nearest, gi] : groupOrder)
        for (std::size_t k = starts[gi]; k < starts[gi] + visible_[gi]; ++k) upload_.push_back(opaque_[gi].instances[order_[k]]);
    transparent_.erase(std::remove_if(transparent_.begin(), transparent_.end(), [&](const Batch& b) { return !Touches(frustum, b.bound); }),
                       transparent_.end());
    // The sorting order outranks distance: a batch of order 0 at 5 metres is drawn before one of
    // order 1 at 50. Within one order it goes far to near, and ties keep their submission order,
    // so equal batches do not flicker.
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const Batch& a, const Batch& b) {
        if (a.material.sortingOrder != b.material.sortingOrder) return a.material.sortingOrder < b.material.sortingOrder;
        return a.distance > b.distance;
    });
    for (const Batch& b : transparent_) upload_.insert(upload_.end(), b.instances.begin(), b.instances.end());
    // Casters start here, so the shadow pass reads its own part of the shared buffer.
    const std::size_t firstCaster = upload_.size();
    // Also chooses the shader variants, so a driver without a working shadow map draws everything
    // fully sunlit instead of reading a missing texture.
    shadowsThisFrame_ = frame_.shadows.enabled && EnsureShadowMap();
    if (shadowsThisFrame_) AddShadowCasters();

    const LightSettings& light = frame_.light;
    const float len = glm::length(light.direction);
    // The shader wants the direction toward the light, hence the sign. A direction of almost zero
    // length is taken as light from straight above.
    const glm::vec3 toLight = len > 1e-6f ? -light.direction / len : glm::vec3(0, 1, 0);
    const glm::vec3 lightColour = light.colour * light.intensity;
    if (!upload_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Replaces the whole store each frame, so the driver can hand out new memory instead of
        // waiting for draws that still read the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(InstanceData)), upload_.data(), GL_STREAM_DRAW);
    }
    // Runs before the frame's framebuffer is bound, since it binds its own and changes the
    // viewport.
    if (shadowsThisFrame_) DrawShadowMap(firstCaster);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    const glm::vec3 background = frame_.sky.enabled ? frame_.sky.horizon : glm::vec3(frame_.camera.background);
    glClearColor(background.x, background.y, background.z, 1.0f);
    // glClear obeys the depth mask; with it off, the depth of the last frame would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The world is left-handed: outward faces appear clockwise on screen (anticlockwise in a
    // render target, which is drawn upside down).
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, which the sky needs: it lies exactly on the far plane, where the cleared
    // depth is.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(toTarget ? GL_CCW : GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    if (!upload_.empty()) {
        // The width of one shadow texel in the map's 0 to 1 coordinates, the unit in which the
        // fragment shader measures its bias.
        const float texel = 1.0f / static_cast<float>(kShadowMapSize);
        // Only the variants this frame can draw with (shadows on or off) get its uniforms.
        const int shadowBit = shadowsThisFrame_ ? kShadowsVariant : 0;
        for (int variant = 0; variant < kMeshVariants; ++variant) {
            if ((variant & kShadowsVariant) != shadowBit) continue;
            const MeshProgram* p = &meshPrograms_[variant];
            // Uniforms belong to the program in use, so each variant has to be bound to receive
            // them. DrawRun then changes only the unlit flag.
            glUseProgram(p->id);
            glUniformMatrix4fv(p->view, 1, GL_FALSE, glm::value_ptr(view_));
            glUniformMatrix4fv(p->projection, 1, GL_FALSE, glm::value_ptr(projection_));
            glUniform1i(p->texture, 0);
            glUniform1i(p->shadowMap, 1);
            glUniform1f(p->shadowTexel, texel);
            glUniformMatrix4fv(p->shadowClip, 1, GL_FALSE, glm::value_ptr(shadowClip_));
            glUniform3fv(p->toLight, 1, glm::value_ptr(toLight));
            glUniform3fv(p->lightColour, 1, glm::value_ptr(lightColour));
            glUniform3fv(p->ambientSky, 1, glm::value_ptr(light.ambientSky));
            glUniform3fv(p->ambientGround, 1, glm::value_ptr(light.ambientGround));
            glUniform1i(p->fog, frame_.fog.enabled);
            glUniform3fv(p->fogColour, 1, glm::value_ptr(glm::vec3(frame_.fog.colour)));
            glUniform1f(p->fogDensity, std::max(frame_.fog.density, 0.0f));
            current_ = p;
        }
        // The shadow map sits on unit 1 for the whole frame (only the shadow variants read it).
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        // Back to unit 0, because DrawRun binds its textures to whichever unit is active.
        glActiveTexture(GL_TEXTURE0);
        std::size_t first = 0, runs = 0;
        for (const auto& [nearest, gi] : groupOrder_) {
            DrawRun(opaque_[gi].mesh, opaque_[gi].material, first, visible_[gi]);
            // Advances even if DrawRun skipped a destroyed mesh, because its instances are in the
            // buffer all the same.
            first += visible_[gi];
            // A software rasteriser starts on what it has been given only at a flush: handing it
            // the frame in parts lets its threads draw the near groups while this thread still
            // transforms and bins the far ones (a third off the city frame on llvmpipe).
            if (++runs % kFlushEveryRuns == 0) glFlush();
        }
        // After the opaque groups and before the blended ones. Those write no depth, so a later
        // sky would pass the depth test and paint over them.
        if (frame_.sky.enabled) DrawSky();
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that coverage adds up: half over half gives 0.5 + 0.5 *
        // 0.5 = 0.75, where the colour's factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are tested against the world but leave no depth, so one does not cut
        // holes in the next.
        glDepthMask(GL_FALSE);
        // Neighbouring batches of one material draw together.
        for (std::size_t i = 0; i < transparent_.size();) {
            std::size_t j = i, count = 0;
            const std::uint64_t key = GroupKey(transparent_[i].mesh, transparent_[i].material);
            while (j < transparent_.size() && GroupKey(transparent_[j].mesh, transparent_[j].material) == key) count += transparent_[j++].instances.size();
            // The merged batches lie next to each other in the buffer, so one first and the summed
            // count cover them all.
            DrawRun(transparent_[i].mesh, transparent_[i].material, first, count);
            first += count;
            i = j;
        }
        // Turned on again, or the next depth clear would have no effect.
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    } else if (frame_.sky.enabled) {
        DrawSky();
    }
    // Groups that stayed empty this frame are dropped so the list follows the scene.
    opaque_.erase(std::remove_if(opaque_.begin(), opaque_.end(), [](const Group& g) { return g.instances.empty(); }), opaque_.end());
    // Removing groups shifts the indices. A value equal to the size matches no group and makes the
    // next DrawMesh search.
    lastGroup_ = opaque_.size();
    // Comes before the overlay, which must not be smoothed. When drawing to a render target Begin
    // was not called, so this returns 0 and leaves the target bound.
    stats_.drawCalls += post_.Finish();
    stats_.textureBytes += post_.Bytes();

    if (!overlay_.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(overlayProgram_);
        glUniform2f(overlayU_.screen, static_cast<float>(size.x), static_cast<float>(size.y));
        glUniform1i(overlayU_.texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(overlayVao_);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlay_.size() * sizeof(OverlayVertex)), overlay_.data(), GL_STREAM_DRAW);
        // Runs are painted in submission order, later ones on top, with no depth test.
        for (const OverlayRun& run : overlayRuns_) {
            glBindTexture(GL_TEXTURE_2D, TextureId(run.texture));
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
            stats_.drawCalls += 1;
        }
        glBindVertexArray(0);
    }
    // Leaves the window bound, so drawing or reading that follows does not land in the target.
    if (toTarget) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Made at the first frame that wants shadows, so a game without them does not pay for the memory.
// A failure is remembered, which keeps the attempt and its log line to one.
bool GlRenderer::EnsureShadowMap() {
    if (shadowTexture_) return true;
    if (shadowsFailed_) return false;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a fetch compare depths and return how much of the spot is lit, not the stored depth.
    // Together with the linear filter it blends four comparisons.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is no colour attachment, so drawing and reading of colour are turned off; otherwise
    // the framebuffer could count as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("renderer: no shadow map on this GL (its framebuffer is incomplete); drawing without shadows");
        glDeleteFramebuffers(1, &shadowFramebuffer_);
        glDeleteTextures(1, &shadowTexture_);
        // With the names back at 0, the frame binds no texture on the shadow unit.
        shadowFramebuffer_ = shadowTexture_ = 0;
        shadowsFailed_ = true;
        return false;
    }
    // A 24-bit depth texel is counted as 4 bytes, as for the other depth buffers.
    textureBytes_ += 4LL * kShadowMapSize * kShadowMapSize;
    return true;
}

// Appends the casters after the visible instances and notes how many each group gave. It tests
// every instance again, because something outside the camera's view can still throw its shadow
// into it. Returns the number added.
std::size_t GlRenderer::AddShadowCasters() {
    shadowClip_ = ShadowClip(frame_.camera, frame_.light.direction, frame_.shadows.distance, kShadowMapSize);
    // The sun's box is tested like a camera's view, using the spheres already stored with the
    // instances.
    const Frustum box = FrustumOf(shadowClip_);
    shadowRuns_.clear();
    const std::size_t before = upload_.size();
    // Lit opaque meshes cast; ground planes, glowing (unlit) things and cutout pictures do not.
    for (std::size_t gi = 0; gi < opaque_.size(); ++gi) {
        const Group& g = opaque_[gi];
        if (g.material.blend != BlendMode::Opaque || g.material.unlit || g.mesh == static_cast<MeshSlot>(MeshKind::Plane)) continue;
        std::size_t count = 0;
        for (std::size_t i = 0; i < g.instances.size(); ++i)
            if (Touches(box, g.bounds[i])) {
                upload_.push_back(g.instances[i]);
                ++count;
            }
        // Stores the index of the group, so opaque_ must not change until DrawShadowMap has used
        // these runs.
        if (count) shadowRuns_.push_back({gi, count});
    }
    return upload_.size() - before;
}

// first is where the casters begin in the shared buffer. Runs are drawn in the order in which
// AddShadowCasters recorded them, each starting where the one before ended.
void GlRenderer::DrawShadowMap(std::size_t first) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both sides, pushed back a little, so that thin walls cast and lit faces do not shadow themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowProgram_.id);
    // The shadow program is now bound, so DrawRun must not believe that its last mesh program
    // still is.
    current_ = nullptr;
    glUniformMatrix4fv(shadowProgram_.clip, 1, GL_FALSE, glm::value_ptr(shadowClip_));
    for (const auto& [gi, count] : shadowRuns_) {
        const Mesh& m = meshes_[opaque_[gi].mesh];
        if (!m.vao) {
            // A destroyed mesh is not drawn, but its instances are in the buffer, and the next run
            // would start too early without this step.
            first += count;
            continue;
        }
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        stats_.drawCalls += 1;
        stats_.shadowCasters += static_cast<int>(count);
        first += count;
    }
    // Turned off here because the world pass does not reset it; left on, it would shift the depth
    // of every mesh.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Draws one triangle at the far plane, so the depth test leaves just the pixels that no opaque
// mesh covered. Culling and the program are left changed, which DrawRun sets again for each run.
void GlRenderer::DrawSky() {
    const float len = glm::length(frame_.light.direction);
    const glm::vec3 toLight = len > 1e-6f ? -frame_.light.direction / len : glm::vec3(0, 1, 0);
    glm::mat4 rotationOnly = view_;
    // Removing the camera's position leaves a view from the origin, so the inverse gives plain
    // directions and the sky does not move as the camera travels.
    rotationOnly[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 inverseClip = glm::inverse(projection_ * rotationOnly);
    glUseProgram(sky_.id);
    // Blended runs follow the sky, and this makes DrawRun bind their program again.
    current_ = nullptr;
    glUniformMatrix4fv(sky_.inverseClip, 1, GL_FALSE, glm::value_ptr(inverseClip));
    glUniform3fv(sky_.zenith, 1, glm::value_ptr(frame_.sky.zenith));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(frame_.sky.horizon));
    glUniform3fv(sky_.toLight, 1, glm::value_ptr(toLight));
    glUniform3fv(sky_.sunColour, 1, glm::value_ptr(frame_.light.colour * frame_.light.intensity));
    // sunSize is the disc's full width in degrees, halved to a radius: 2 degrees gives cos(1) =
    // 0.99985. A size of 0 or less gives 1, which the shader takes as no sun.
    const float sunCos = frame_.sky.sunSize > 0.0f ? std::cos(glm::radians(frame_.sky.sunSize * 0.5f)) : 1.0f;
    glUniform1f(sky_.sunCos, sunCos);
    // At the far plane, behind everything drawn; no depth written, both windings.
    glDisable(GL_CULL_FACE);
    // The sky lies behind everything, so it has no depth worth keeping.
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    stats_.drawCalls += 1;
    glBindVertexArray(0);
}

// Has to run after EndFrame and before Present, since the contents of the back buffer are
// undefined after a swap. The copy is tightly packed RGBA with the top row first.
Image GlRenderer::ReadPixels() {
    const glm::ivec2 size = DrawableSize();
    Image image(size.x, size.y);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in. With 5 rows it exchanges 0 with 4 and 1 with 3, and the
    // middle one stays.
    for (int y = 0; y < size.y / 2; ++y) {
        std::uint8_t* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = image.pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending leaves odd alpha values in the window that the display ignores but an image viewer
    // would show as transparency, so the picture is made opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

// May wait for the display when vsync is on. Until this call the finished frame is only in the
// back buffer.
void GlRenderer::Present() { SDL_GL_SwapWindow(window_); }

} // namespace dt
