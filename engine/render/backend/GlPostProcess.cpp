/*
 * Lets the world be drawn offscreen and then brings it to the window with smoothed edges. Open
 * comes first, with a GL context current; each frame then runs Begin, the caller's drawing into
 * the framebuffer it returned, and Finish. Begin keeps the target between frames and rebuilds it
 * through Release and Make when the mode or size changes. Finish looks at the active_ flag that
 * Begin set, and either resolves the samples or draws the FXAA triangle.
 */
#include "engine/render/backend/GlPostProcess.h"

#include "engine/core/Log.h"
#include "engine/render/backend/GlProgram.h"

namespace dt {
namespace {

// One triangle that covers the screen.
const char* kScreenVertex = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// FXAA, in the compact form that suits a software renderer (which runs every line of a shader
// for every pixel, branches or not): the luma of the pixel and of its four diagonal neighbours
// gives the direction across which it changes most; the edge runs at right angles to that.
// Two taps along the edge a third of the way out (up to kSpan pixels: the short search) give
// the blend; four taps, out to the whole span, a wider one, kept where its luma stays inside
// the neighbourhood's range (else it has run off the edge). Flat pixels have no direction and
// come out exactly as they went in.
const char* kFxaaFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColour;

const float kSpan = 8.0;          // the farthest tap along the edge, in pixels
const float kReduceMul = 1.0 / 8.0;
const float kReduceMin = 1.0 / 128.0;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 centre = texelFetch(uScene, p, 0).rgb;
    float m = Luma(centre);
    float nw = Luma(texelFetch(uScene, p + ivec2(-1, 1), 0).rgb);
    float ne = Luma(texelFetch(uScene, p + ivec2(1, 1), 0).rgb);
    float sw = Luma(texelFetch(uScene, p + ivec2(-1, -1), 0).rgb);
    float se = Luma(texelFetch(uScene, p + ivec2(1, -1), 0).rgb);
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));

    // Along the edge: at right angles to the luma's slope.
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.25 * kReduceMul, kReduceMin);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-kSpan), vec2(kSpan)) * uTexel;

    vec2 uv = gl_FragCoord.xy * uTexel;
    vec3 near = 0.5 * (textureLod(uScene, uv - dir / 6.0, 0.0).rgb + textureLod(uScene, uv + dir / 6.0, 0.0).rgb);
    vec3 wide = 0.5 * near + 0.25 * (textureLod(uScene, uv - dir * 0.5, 0.0).rgb + textureLod(uScene, uv + dir * 0.5, 0.0).rgb);
    float wideLuma = Luma(wide);
    fragColour = vec4(wideLuma < lo || wideLuma > hi ? near : wide, 1.0);
}
)";

} // namespace

// On failure program_ stays 0 and Begin then answers 0 for every mode. The vertex array has no
// attributes, but a core profile will not draw without one bound; the shader makes its corners
// from gl_VertexID.
bool GlPostProcess::Open(std::string& error) {
    program_ = Link(kScreenVertex, kFxaaFragment, error);
    if (!program_) return false;
    texelU_ = glGetUniformLocation(program_, "uTexel");
    sceneU_ = glGetUniformLocation(program_, "uScene");
    glGenVertexArrays(1, &vao_);
    return true;
}

void GlPostProcess::Close() {
    Release();
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // With the names zeroed a second Close deletes nothing, and Begin gives the window until Open
    // succeeds again.
    program_ = vao_ = 0;
}

GLuint GlPostProcess::Begin(AntiAliasing mode, glm::ivec2 size) {
    active_ = false;
    if (mode == AntiAliasing::Off || !program_) {
        // Switching off gives the target's memory back at once and forgets the failure, so
        // switching on later makes a new attempt.
        Release();
        mode_ = AntiAliasing::Off;
        size_ = {0, 0};
        failed_ = false;
        return 0;
    }
    // mode_ and size_ are stored before Make runs and stay after a failure, so the same request
    // does not retry every frame. Going from 1280 x 720 to 1281 x 720 is enough to try again.
    if (mode != mode_ || size != size_) {
        Release();
        mode_ = mode;
        size_ = size;
        failed_ = !Make();
        if (failed_) {
            // Make returns early without cleaning up; whatever it had created by then goes here.
            Release();
            if (!failureLogged_)
                Log::Error("renderer: no offscreen target for anti-aliasing at " + std::to_string(size.x) + "x" +
                           std::to_string(size.y) + "; drawing without it");
            // Stays set for the object's life, so resizing a window on a failing driver does not
            // fill the log.
            failureLogged_ = true;
        }
    }
    active_ = !failed_;
    return active_ ? framebuffer_ : 0;
}

bool GlPostProcess::Make() {
    if (size_.x < 1 || size_.y < 1 || size_.x > 16384 || size_.y > 16384) return false;
    // Old errors are drained first, so that the glGetError at the end speaks for this target
    // alone.
    while (glGetError() != GL_NO_ERROR) {}
    const long long pixels = static_cast<long long>(size_.x) * size_.y;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (mode_ == AntiAliasing::Multisample4x) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        if (most < 4) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        // Colour and depth need the same sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, size_.x, size_.y);
        glGenRenderbuffers(1, &colourBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, size_.x, size_.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
        // Four samples of 4 bytes colour and 4 bytes depth: 1280 x 720 takes 29,491,200 bytes.
        bytes_ = pixels * 4 * 8;
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size_.x, size_.y);
        glGenTextures(1, &colourTexture_);
        glBindTexture(GL_TEXTURE_2D, colourTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_.x, size_.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The FXAA taps fall between pixels and rely on linear filtering. The default minifying
        // filter would also expect mipmaps, which this texture does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Taps beyond the border repeat the edge pixel rather than fetch from the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture_, 0);
        bytes_ = pixels * 8;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // The status tells whether the attachments fit together; the error check also catches storage
    // that could not be allocated.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// Leaves mode_, size_ and failed_ alone, since Begin uses them to decide whether to build again.
void GlPostProcess::Release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colourTexture_) glDeleteTextures(1, &colourTexture_);
    if (colourBuffer_) glDeleteRenderbuffers(1, &colourBuffer_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colourTexture_ = colourBuffer_ = depth_ = 0;
    bytes_ = 0;
}

int GlPostProcess::Finish() {
    if (!active_) return 0;
    // Cleared before any work, so a second Finish without a Begin does nothing.
    active_ = false;
    if (mode_ == AntiAliasing::Multisample4x) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A multisampled blit cannot scale, so both rectangles are the same size. It averages the
        // samples and is not a draw call, hence the 0.
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.x, size_.y);
    // The world pass may have left these on, and any of them could drop or mix pixels of the
    // triangle. They stay off afterwards, so later drawing sets its own state.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    // The size of one pixel in texture coordinates, such as 1/1280 by 1/720.
    glUniform2f(texelU_, 1.0f / static_cast<float>(size_.x), 1.0f / static_cast<float>(size_.y));
    glUniform1i(sceneU_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    return 1;
}

} // namespace dt
