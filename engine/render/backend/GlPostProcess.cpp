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

// FXAA: where the luma contrast around a pixel is high enough to be an edge, find whether the
// edge runs across or along the rows, walk along it a few steps each way to its ends, and shift
// the pixel's sample across the edge by how near it is to the closer end (a staircase step is
// blended most at its ends); thin features also get a sub-pixel blend from the 3x3 average.
// Pixels without an edge (most of a frame) leave after five taps.
const char* kFxaaFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColour;

const float kEdgeMin = 0.0312;   // contrast below this is never an edge (dark areas)
const float kEdgeShare = 0.125;  // nor below this share of the brightest neighbour
const float kSubpixel = 0.75;
const int kSearchSteps = 5;
const float kStride[5] = float[](1.0, 1.5, 2.0, 4.0, 8.0);

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float LumaAt(vec2 uv) { return Luma(textureLod(uScene, uv, 0.0).rgb); }
float LumaOf(ivec2 p, ivec2 d) { return Luma(texelFetch(uScene, p + d, 0).rgb); }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 centre = texelFetch(uScene, p, 0).rgb;
    float m = Luma(centre);
    float n = LumaOf(p, ivec2(0, 1)), s = LumaOf(p, ivec2(0, -1));
    float e = LumaOf(p, ivec2(1, 0)), w = LumaOf(p, ivec2(-1, 0));
    float lo = min(m, min(min(n, s), min(e, w)));
    float hi = max(m, max(max(n, s), max(e, w)));
    float range = hi - lo;
    if (range < max(kEdgeMin, hi * kEdgeShare)) {
        fragColour = vec4(centre, 1.0);
        return;
    }
    float ne = LumaOf(p, ivec2(1, 1)), nw = LumaOf(p, ivec2(-1, 1));
    float se = LumaOf(p, ivec2(1, -1)), sw = LumaOf(p, ivec2(-1, -1));

    // A horizontal edge changes most from row to row.
    float acrossRows = abs(nw - 2.0 * w + sw) * 0.25 + abs(n - 2.0 * m + s) * 0.5 + abs(ne - 2.0 * e + se) * 0.25;
    float acrossColumns = abs(nw - 2.0 * n + ne) * 0.25 + abs(w - 2.0 * m + e) * 0.5 + abs(sw - 2.0 * s + se) * 0.25;
    bool horizontal = acrossRows >= acrossColumns;

    // The side of the edge with the steeper change.
    float below = horizontal ? s : w, above = horizontal ? n : e;
    float gradBelow = below - m, gradAbove = above - m;
    bool towardBelow = abs(gradBelow) >= abs(gradAbove);
    float threshold = 0.25 * max(abs(gradBelow), abs(gradAbove));
    float stepLength = horizontal ? uTexel.y : uTexel.x;
    float edgeLuma;
    if (towardBelow) {
        stepLength = -stepLength;
        edgeLuma = 0.5 * (below + m);
    } else {
        edgeLuma = 0.5 * (above + m);
    }

    // Walk both ways along the edge, half a pixel across, until the luma leaves the edge's.
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec2 onEdge = uv + (horizontal ? vec2(0.0, stepLength * 0.5) : vec2(stepLength * 0.5, 0.0));
    vec2 along = horizontal ? vec2(uTexel.x, 0.0) : vec2(0.0, uTexel.y);
    vec2 uv1 = onEdge, uv2 = onEdge;
    float end1 = 0.0, end2 = 0.0;
    bool done1 = false, done2 = false;
    for (int i = 0; i < kSearchSteps && !(done1 && done2); ++i) {
        if (!done1) {
            uv1 -= along * kStride[i];
            end1 = LumaAt(uv1) - edgeLuma;
            done1 = abs(end1) >= threshold;
        }
        if (!done2) {
            uv2 += along * kStride[i];
            end2 = LumaAt(uv2) - edgeLuma;
            done2 = abs(end2) >= threshold;
        }
    }
    float dist1 = horizontal ? uv.x - uv1.x : uv.y - uv1.y;
    float dist2 = horizontal ? uv2.x - uv.x : uv2.y - uv.y;
    bool nearer1 = dist1 < dist2;
    float offset = 0.5 - min(dist1, dist2) / (dist1 + dist2);
    // Only the end where the luma turns the way the centre differs from the edge is a step.
    if (((nearer1 ? end1 : end2) < 0.0) == (m < edgeLuma)) offset = 0.0;

    float average = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;
    float sub = clamp(abs(average - m) / range, 0.0, 1.0);
    sub = (-2.0 * sub + 3.0) * sub * sub;
    offset = max(offset, sub * sub * kSubpixel);

    vec2 shifted = uv + (horizontal ? vec2(0.0, offset * stepLength) : vec2(offset * stepLength, 0.0));
    fragColour = vec4(textureLod(uScene, shifted, 0.0).rgb, 1.0);
}
)";

} // namespace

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
    program_ = vao_ = 0;
}

GLuint GlPostProcess::Begin(AntiAliasing mode, glm::ivec2 size) {
    active_ = false;
    if (mode == AntiAliasing::Off || !program_) {
        Release();
        mode_ = AntiAliasing::Off;
        size_ = {0, 0};
        failed_ = false;
        return 0;
    }
    if (mode != mode_ || size != size_) {
        Release();
        mode_ = mode;
        size_ = size;
        failed_ = !Make();
        if (failed_) {
            Release();
            if (!failureLogged_)
                Log::Error("renderer: no offscreen target for anti-aliasing at " + std::to_string(size.x) + "x" +
                           std::to_string(size.y) + "; drawing without it");
            failureLogged_ = true;
        }
    }
    active_ = !failed_;
    return active_ ? framebuffer_ : 0;
}

bool GlPostProcess::Make() {
    if (size_.x < 1 || size_.y < 1 || size_.x > 16384 || size_.y > 16384) return false;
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
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, size_.x, size_.y);
        glGenRenderbuffers(1, &colourBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, size_.x, size_.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
        bytes_ = pixels * 4 * 8;
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size_.x, size_.y);
        glGenTextures(1, &colourTexture_);
        glBindTexture(GL_TEXTURE_2D, colourTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_.x, size_.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture_, 0);
        bytes_ = pixels * 8;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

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
    active_ = false;
    if (mode_ == AntiAliasing::Multisample4x) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.x, size_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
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
